// Photographs the main dialog with a table loaded, its coordinate columns
// marked and the X column selected, and writes the picture as a PNG. It
// drives the real dialog with mouse clicks and keys; the file chooser is
// answered in the user's place and no window is opened.
//
//   varnoke-screenshot OUTPUT.png TABLE.txt [X-COLUMN [Y-COLUMN]]
//   varnoke-screenshot --choosers OPEN.png SAVE.png
//
// The second form photographs the two file choosers as the dialog opens
// them, with their choices, in the current folder: the Open dialog with
// TABLE's name and "Character set" picked, the Save dialog with a name and
// a coordinate system typed.
//
// The columns default to EAST and NORTH. TABLE fills the field list, but the
// path boxes show short paths typed over the chosen ones, ~/survey/ with the
// table's name and its .shp, so that the picture shows no folder of the
// machine it was made on.
#include <cstdio>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QStringList>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "FileChoices.h"
#include "Prompts.h"
#include "QtDialog.h"
#include "VarnokeDlg.h"
#include "resource.h"

namespace {

using varnoke::CVarnokeDlg;

void Fail(const QString& text) {
    std::fprintf(stderr, "varnoke-screenshot: %s\n", qPrintable(text));
}

void Click(CVarnokeDlg& dialog, int id) {
    QWidget* control = varnoke::QtWindowOf(dialog).GetDlgItem(id);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

bool Select(CVarnokeDlg& dialog, const QString& name) {
    auto* list = qobject_cast<QListWidget*>(
        varnoke::QtWindowOf(dialog).GetDlgItem(varnoke::IDC_LIST_FIELDS));
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) {
        Fail(QStringLiteral("the table has no column %1").arg(name));
        return false;
    }
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.front()).center());
    return true;
}

// Replaces the text of an edit box by typing, as a user would.
void Type(CVarnokeDlg& dialog, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(varnoke::QtWindowOf(dialog).GetDlgItem(id));
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// The chooser's file name, as if typed.
void TypeFileName(QFileDialog& chooser, const QString& name) {
    if (auto* edit = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        edit->setText(name);
    }
}

// Once the chooser the next click opens is up: `prepare` fills it, its
// picture is saved at `output` and it is cancelled. False in `ok` when no
// chooser came up or the picture was not written.
template <class Prepare> void ShootNextChooser(const QString& output, Prepare prepare, bool& ok) {
    QTimer::singleShot(500, [output, prepare, &ok] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (chooser == nullptr) {
            Fail(QStringLiteral("no file chooser came up for %1").arg(output));
            ok = false;
            return;
        }
        chooser->resize(720, 440);
        prepare(*chooser);
        QTest::qWait(300);
        // The folder's columns as wide as what they show.
        if (auto* files = chooser->findChild<QTreeView*>(QStringLiteral("treeView"))) {
            for (int column = 1; column < 4; ++column) {
                files->resizeColumnToContents(column);
            }
        }
        if (!chooser->grab().save(output, "PNG")) {
            Fail(QStringLiteral("could not write %1").arg(output));
            ok = false;
        }
        chooser->reject();
    });
}

int ShootChoosers(const QString& openOutput, const QString& saveOutput) {
    CVarnokeDlg dialog;
    dialog.Create();
    if (!QTest::qWaitForWindowExposed(&varnoke::QtWindowOf(dialog))) {
        Fail(QStringLiteral("the dialog did not show"));
        return 1;
    }
    bool ok = true;
    ShootNextChooser(
        openOutput,
        [](QFileDialog& chooser) {
            if (auto* set =
                    chooser.findChild<QComboBox*>(QString::fromUtf8(varnoke::kCharsetLabel))) {
                set->setCurrentText(QStringLiteral("Windows-1252 (Western European)"));
            }
            TypeFileName(chooser, QStringLiteral("wells.txt"));
        },
        ok);
    Click(dialog, varnoke::IDC_BTN_TXT);
    ShootNextChooser(
        saveOutput,
        [](QFileDialog& chooser) {
            if (auto* crs = chooser.findChild<QLineEdit*>(QString::fromUtf8(varnoke::kCrsLabel))) {
                crs->setText(QStringLiteral("EPSG:5186"));
            }
            TypeFileName(chooser, QStringLiteral("wells.shp"));
        },
        ok);
    Click(dialog, varnoke::IDC_BTN_SHP);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("--choosers")) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        return ShootChoosers(args[2], args[3]);
    }
    if (args.size() < 3 || args.size() > 5) {
        std::fprintf(stderr,
                     "usage: varnoke-screenshot OUTPUT.png TABLE.txt [X-COLUMN [Y-COLUMN]]\n");
        return 2;
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString output = args[1];
    const QFileInfo table(args[2]);
    const QString xColumn = args.size() > 3 ? args[3] : QStringLiteral("EAST");
    const QString yColumn = args.size() > 4 ? args[4] : QStringLiteral("NORTH");
    if (!table.isFile()) {
        Fail(QStringLiteral("no table at %1").arg(args[2]));
        return 1;
    }

    QStringList messages;
    varnoke::Prompts::SetMessageSeam([&messages](const varnoke::CDialog*, const std::string& text) {
        messages << QString::fromStdString(text);
    });
    const std::string tablePath = table.absoluteFilePath().toStdString();
    varnoke::Prompts::SetFileDialogSeam([&tablePath](const varnoke::FileDialogRequest& request) {
        const bool open = request.chooser->kind == varnoke::FileChooser::Kind::Open;
        return varnoke::FileDialogAnswer{open ? tablePath : std::string(), request.choices};
    });
    const QString shownFolder = QStringLiteral("~/survey/");

    CVarnokeDlg dialog;
    dialog.Create();
    if (!QTest::qWaitForWindowExposed(&varnoke::QtWindowOf(dialog))) {
        Fail(QStringLiteral("the dialog did not show"));
        return 1;
    }
    Click(dialog, varnoke::IDC_BTN_TXT);
    Type(dialog, varnoke::IDC_EDIT_TXT, shownFolder + table.fileName());
    Type(dialog, varnoke::IDC_EDIT_SHP,
         shownFolder + table.completeBaseName() + QStringLiteral(".shp"));
    if (!Select(dialog, yColumn)) {
        return 1;
    }
    Click(dialog, varnoke::IDC_CHK_Y);
    if (!Select(dialog, xColumn)) {
        return 1;
    }
    Click(dialog, varnoke::IDC_CHK_X);
    if (!messages.isEmpty()) {
        Fail(QStringLiteral("the dialog said: %1").arg(messages.join(QStringLiteral(" / "))));
        return 1;
    }
    if (!varnoke::QtWindowOf(dialog).grab().save(output, "PNG")) {
        Fail(QStringLiteral("could not write %1").arg(output));
        return 1;
    }
    return 0;
}
