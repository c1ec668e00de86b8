// Photographs the main dialog with a table loaded, its coordinate columns
// marked and the X column selected, and writes the picture as a PNG. It
// drives the real dialog with mouse clicks; the file choosers are answered
// in the user's place and no window is opened.
//
//   varnoke-screenshot OUTPUT.png TABLE.txt [X-COLUMN [Y-COLUMN]]
//
// The columns default to EAST and NORTH.
#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QPixmap>
#include <QStringList>
#include <QStyleFactory>
#include <QTest>

#include "Prompts.h"
#include "VarnokeDlg.h"
#include "resource.h"

namespace {

using varnoke::CVarnokeDlg;

void Fail(const QString& text) {
    std::fprintf(stderr, "varnoke-screenshot: %s\n", qPrintable(text));
}

// Presses at the middle of the control, in its own coordinates. The pointer is used unchecked, so
// `id` must name a control of the dialog.
void Click(CVarnokeDlg& dialog, int id) {
    QWidget* control = dialog.GetDlgItem(id);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

// The match is exact, and of several equal names the first row is taken.
bool Select(CVarnokeDlg& dialog, const QString& name) {
    auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(varnoke::IDC_LIST_FIELDS));
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) {
        Fail(QStringLiteral("the table has no column %1").arg(name));
        return false;
    }
    // Item rectangles are relative to the viewport, so a row scrolled out of sight would have its
    // centre outside it and the click would miss.
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.front()).center());
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // Done before QApplication is built, which is when Qt picks its platform plugin; a platform
    // already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3 || args.size() > 5) {
        std::fprintf(stderr,
                     "usage: varnoke-screenshot OUTPUT.png TABLE.txt [X-COLUMN [Y-COLUMN]]\n");
        return 2;
    }
    // A fixed style, so the picture does not follow the desktop's.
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
    // Both seams hold references to locals of main, so `messages` and `table` must still exist
    // whenever the dialog prompts.
    varnoke::Prompts::SetMessageSeam(
        [&messages](QWidget*, const QString& text) { messages << text; });
    // An Open request gets the table, any other a name beside it: /data/a.b.txt yields
    // /data/a.b.shp, as only the last suffix is replaced.
    varnoke::Prompts::SetFileDialogSeam([&table](const varnoke::FileDialogRequest& request) {
        return request.kind == varnoke::FileDialogRequest::Kind::Open
                   ? table.absoluteFilePath()
                   : table.absolutePath() + QLatin1Char('/') + table.completeBaseName() +
                         QStringLiteral(".shp");
    });

    CVarnokeDlg dialog;
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) {
        Fail(QStringLiteral("the dialog did not show"));
        return 1;
    }
    Click(dialog, varnoke::IDC_BTN_TXT);
    Click(dialog, varnoke::IDC_BTN_SHP);
    // Y goes first because each Select moves the selection: the X row, chosen last, is the one
    // left selected for the picture.
    if (!Select(dialog, yColumn)) {
        return 1;
    }
    Click(dialog, varnoke::IDC_CHK_Y);
    if (!Select(dialog, xColumn)) {
        return 1;
    }
    Click(dialog, varnoke::IDC_CHK_X);
    // Any message collected during the clicks fails the run before a picture is written.
    if (!messages.isEmpty()) {
        Fail(QStringLiteral("the dialog said: %1").arg(messages.join(QStringLiteral(" / "))));
        return 1;
    }
    if (!dialog.grab().save(output, "PNG")) {
        Fail(QStringLiteral("could not write %1").arg(output));
        return 1;
    }
    return 0;
}
