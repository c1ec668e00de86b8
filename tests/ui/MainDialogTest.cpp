// The main dialog as its template builds it: controls, texts, geometry, font,
// tab order, the radio group and the keys that end it or press OK.
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "DialogDriver.h"
#include "MainDialog.h"
#include "resource.h"

using namespace varnoke;
using varnoke::test::DialogFixture;

namespace {

const QString kNoField = QStringLiteral("At least one field have to be specified for exporting.");
const QString kTxtFilter = QStringLiteral("TXT Files (*.txt);;All Files (*.*)");

QString TextOf(const QWidget* widget) {
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    if (auto* box = qobject_cast<const QGroupBox*>(widget)) {
        return box->title();
    }
    return QString();
}

} // namespace

class MainDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        f = std::make_unique<DialogFixture>();
        QVERIFY(f->ok);
    }
    void cleanup() { f.reset(); }

    void mulDivRoundsToNearest_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact") << 8 << 6 << 4 << 12;
        QTest::newRow("half rounds up") << 7 << 6 << 4 << 11;
        QTest::newRow("below half rounds down") << 5 << 7 << 8 << 4;
        QTest::newRow("above half rounds up") << 3 << 13 << 8 << 5;
        QTest::newRow("dialog width") << 211 << 6 << 4 << 317;
        QTest::newRow("dialog height") << 166 << 13 << 8 << 270;
        QTest::newRow("zero") << 0 << 7 << 4 << 0;
    }
    void mulDivRoundsToNearest() {
        QFETCH(int, number);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(int, expected);
        QCOMPARE(MulDiv(number, numerator, denominator), expected);
    }

    // The base width is the rounded average of the 52 Latin letters, not
    // the font's average character width, which a CJK font makes twice as
    // wide; the base height is the font's height. Checked against Baekmuk
    // Gulim (fonts-baekmuk) without hinting, whose file gives: advance
    // widths of the letters that add up to 31411 of its 1000 units per em,
    // an average character width of 997 units, and a Windows ascent and
    // descent of 740 and 265 units, each rounded to pixels for the height.
    void baseUnitsOfAFontWithKnownMetrics_data() {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("cx");
        QTest::addColumn<int>("cy");
        QTest::newRow("10 px") << 10 << 6 << 10;  // 314.1 / 52 = 6.04; 7 + 3
        QTest::newRow("16 px") << 16 << 10 << 16; // 502.6 / 52 = 9.67, rounded up; 12 + 4
        QTest::newRow("20 px") << 20 << 12 << 20; // 628.2 / 52 = 12.08; 15 + 5
        QTest::newRow("40 px") << 40 << 24 << 41; // 1256.4 / 52 = 24.16; 30 + 11
    }
    void baseUnitsOfAFontWithKnownMetrics() {
        QFETCH(int, pixels);
        QFETCH(int, cx);
        QFETCH(int, cy);
        const QString family = QStringLiteral("Baekmuk Gulim");
        QVERIFY2(QFontDatabase::hasFamily(family),
                 "Baekmuk Gulim is not installed: fonts-baekmuk, see scripts/install-deps");
        QFont font(family);
        font.setPixelSize(pixels);
        font.setHintingPreference(QFont::PreferNoHinting);
        QCOMPARE(QFontInfo(font).family(), family);
        const DialogBaseUnits units = BaseUnitsOf(font);
        QCOMPARE(units.cx, cx);
        QCOMPARE(units.cy, cy);
    }

    // The dialog's base units are those of its font, and its size is the
    // template's in them.
    void baseUnitsComeFromTheDialogsFont() {
        const DialogBaseUnits units = f->dialog->BaseUnits();
        const DialogBaseUnits ofFont = BaseUnitsOf(f->dialog->font());
        QCOMPARE(units.cx, ofFont.cx);
        QCOMPARE(units.cy, ofFont.cy);
        QCOMPARE(f->dialog->size(), QSize(MulDiv(211, units.cx, 4), MulDiv(166, units.cy, 8)));
    }

    void controls_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("units");
        QTest::addColumn<bool>("tabStop");
        int i = 0;
        const auto row = [&i](const char* name, int id, const char* cls, const char* text, int x,
                              int y, int cx, int cy, bool tabStop) {
            QTest::newRow(name) << i++ << id << QString::fromLatin1(cls) << QString::fromUtf8(text)
                                << QRect(x, y, cx, cy) << tabStop;
        };
        row("OK", win::kIdOk, "QPushButton", "OK", 132, 142, 36, 17, true);
        row("Close", win::kIdCancel, "QPushButton", "Close", 169, 142, 36, 17, true);
        row("outer group", -1, "QGroupBox", "", 7, 3, 197, 137, false);
        row("TXT label", -1, "QLabel", "TXT File", 13, 14, 29, 8, false);
        row("TXT box", IDC_EDIT_TXT, "QLineEdit", "", 43, 11, 141, 13, true);
        row("TXT chooser", IDC_BTN_TXT, "QPushButton", "...", 185, 10, 14, 16, true);
        row("Fields label", -1, "QLabel", "Fields", 20, 29, 19, 11, false);
        row("Fields list", IDC_LIST_FIELDS, "QListWidget", "", 43, 27, 78, 91, true);
        row("option group", -1, "QGroupBox", "", 124, 23, 60, 96, false);
        row("Export", IDC_CHK_EXPORT, "QCheckBox", "Export", 129, 32, 33, 12, true);
        row("X Coord", IDC_CHK_X, "QCheckBox", "X Coord", 129, 46, 51, 12, true);
        row("Y Coord", IDC_CHK_Y, "QCheckBox", "Y Coord", 129, 57, 51, 12, true);
        row("Type label", -1, "QLabel", "Type", 130, 74, 17, 8, false);
        row("String", IDC_RAD_STRING, "QRadioButton", "String", 144, 84, 35, 9, false);
        row("Integer", IDC_RAD_INTEGER, "QRadioButton", "Integer", 144, 94, 35, 9, false);
        row("Float", IDC_RAD_FLOAT, "QRadioButton", "Float", 144, 104, 36, 9, false);
        row("SHP label", -1, "QLabel", "SHP File", 13, 123, 29, 8, false);
        row("SHP box", IDC_EDIT_SHP, "QLineEdit", "", 43, 121, 141, 13, true);
        row("SHP chooser", IDC_BTN_SHP, "QPushButton", "...", 185, 120, 14, 16, true);
    }
    void controls() {
        QFETCH(int, index);
        QFETCH(int, id);
        QFETCH(QString, className);
        QFETCH(QString, text);
        QFETCH(QRect, units);
        QFETCH(bool, tabStop);
        const auto& items = f->dialog->Controls();
        QCOMPARE(int(items.size()), 19);
        const auto& [itemId, widget] = items[std::size_t(index)];
        QCOMPARE(itemId, id);
        QVERIFY2(widget->inherits(qPrintable(className)), widget->metaObject()->className());
        QCOMPARE(TextOf(widget), text);
        const DialogBaseUnits base = f->dialog->BaseUnits();
        const QRect pixels(MulDiv(units.x(), base.cx, 4), MulDiv(units.y(), base.cy, 8),
                           MulDiv(units.width(), base.cx, 4), MulDiv(units.height(), base.cy, 8));
        QCOMPARE(widget->geometry(), pixels);
        QCOMPARE(bool(widget->focusPolicy() & Qt::TabFocus), tabStop);
        if (id != IDC_STATIC) {
            QCOMPARE(f->dialog->GetDlgItem(id), widget);
        }
    }

    void listIsPlainSingleSelection() {
        QListWidget* list = f->List();
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(!list->isSortingEnabled());
        QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }

    void captionFrameAndIcon() {
        QCOMPARE(f->dialog->windowTitle(), QStringLiteral("Varnoke (Point Type)"));
        QCOMPARE(f->dialog->minimumSize(), f->dialog->maximumSize());
        const Qt::WindowFlags flags = f->dialog->windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        const QList<QSize> sizes = f->dialog->windowIcon().availableSizes();
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        }
    }

    void dialogFont() {
        const QFont font = f->dialog->font();
        QCOMPARE(font.pointSize(), 9);
        QCOMPARE(font.weight(), QFont::Normal);
        QString expected = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        for (const QString& family :
             {QStringLiteral("굴림"), QStringLiteral("Gulim"), QStringLiteral("Baekmuk Gulim")}) {
            if (QFontDatabase::hasFamily(family)) {
                expected = family;
                break;
            }
        }
        QCOMPARE(font.family(), expected);
        for (const auto& item : f->dialog->Controls()) {
            QCOMPARE(item.second->font(), font);
        }
    }

    void fontChoice_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("expected"); // empty: the system's font
        QTest::newRow("the face itself") << QStringList{"굴림", "Baekmuk Gulim"} << "굴림";
        QTest::newRow("its English name") << QStringList{"Gulim", "Baekmuk Gulim"} << "Gulim";
        QTest::newRow("the stand-in")
            << QStringList{"Baekmuk Gulim", "DejaVu Sans"} << "Baekmuk Gulim";
        QTest::newRow("none of them") << QStringList{"DejaVu Sans"} << "";
    }
    void fontChoice() {
        QFETCH(QStringList, installed);
        QFETCH(QString, expected);
        const QFont font = ResolveDialogFont(kMainDialog, [&installed](const QString& family) {
            return installed.contains(family);
        });
        if (expected.isEmpty()) {
            expected = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        }
        QCOMPARE(font.family(), expected);
        QCOMPARE(font.pointSize(), 9);
        QCOMPARE(font.weight(), QFont::Normal);
    }

    void startsEmptyWithFocusOnOk() {
        QCOMPARE(f->Text(IDC_EDIT_TXT), QString());
        QCOMPARE(f->Text(IDC_EDIT_SHP), QString());
        QCOMPARE(f->List()->count(), 0);
        QCOMPARE(f->Checks(), QStringLiteral("------"));
        QCOMPARE(QApplication::focusWidget(), f->Item(win::kIdOk));
        QVERIFY(qobject_cast<QPushButton*>(f->Item(win::kIdOk))->isDefault());
    }

    // Tab visits the tab stops in the template's order; the radio buttons
    // have none.
    void tabOrder() {
        QStringList visited;
        for (int i = 0; i < 10; ++i) {
            f->Press(Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"IDCANCEL", "IDC_EDIT_TXT", "IDC_BTN_TXT", "IDC_LIST_FIELDS",
                                       "IDC_CHK_EXPORT", "IDC_CHK_X", "IDC_CHK_Y", "IDC_EDIT_SHP",
                                       "IDC_BTN_SHP", "IDOK"}));
    }

    void radioButtonsAreOneGroup() {
        f->Click(IDC_RAD_INTEGER);
        QCOMPARE(f->Checks(), QStringLiteral("----I-"));
        f->Click(IDC_RAD_FLOAT);
        QCOMPARE(f->Checks(), QStringLiteral("-----F"));
        f->Click(IDC_RAD_STRING);
        QCOMPARE(f->Checks(), QStringLiteral("---S--"));
        f->Click(IDC_CHK_X);
        f->Click(IDC_CHK_EXPORT);
        QCOMPARE(f->Checks(), QStringLiteral("EX-S--"));
    }

    void keys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("result"); // 0: the dialog stays open
        const int none = Qt::NoModifier;
        const QStringList okCommand{"message " + kNoField};
        QTest::newRow("Enter in the TXT box")
            << "IDC_EDIT_TXT" << int(Qt::Key_Return) << none << okCommand << 0;
        QTest::newRow("Enter in the list")
            << "IDC_LIST_FIELDS" << int(Qt::Key_Return) << none << okCommand << 0;
        QTest::newRow("Enter on a check box")
            << "IDC_CHK_X" << int(Qt::Key_Return) << none << okCommand << 0;
        QTest::newRow("keypad Enter in the SHP box")
            << "IDC_EDIT_SHP" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << okCommand << 0;
        QTest::newRow("Enter on OK") << "IDOK" << int(Qt::Key_Return) << none << okCommand << 0;
        QTest::newRow("Enter on a file chooser button")
            << "IDC_BTN_TXT" << int(Qt::Key_Return) << none
            << QStringList{"open " + kTxtFilter + " (unanswered)"} << 0;
        QTest::newRow("Enter on Close")
            << "IDCANCEL" << int(Qt::Key_Return) << none << QStringList{} << win::kIdCancel;
        QTest::newRow("Esc in the TXT box")
            << "IDC_EDIT_TXT" << int(Qt::Key_Escape) << none << QStringList{} << win::kIdCancel;
        QTest::newRow("Esc in the list")
            << "IDC_LIST_FIELDS" << int(Qt::Key_Escape) << none << QStringList{} << win::kIdCancel;
        QTest::newRow("F1 finds no help")
            << "IDC_EDIT_TXT" << int(Qt::Key_F1) << none << QStringList{} << 0;
    }
    void keys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, events);
        QFETCH(int, result);
        auto* target = f->dialog->findChild<QWidget*>(focus);
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        f->Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f->user.events, events);
        QCOMPARE(f->dialog->isVisible(), result == 0);
        if (result != 0) {
            QCOMPARE(f->dialog->result(), result);
        }
    }

    void closeButtonAndCloseBoxCancel_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Close") << false;
        QTest::newRow("close box") << true;
    }
    void closeButtonAndCloseBoxCancel() {
        QFETCH(bool, closeBox);
        if (closeBox) {
            QVERIFY(f->dialog->close());
        } else {
            f->Click(win::kIdCancel);
        }
        QVERIFY(!f->dialog->isVisible());
        QCOMPARE(f->dialog->result(), win::kIdCancel);
        QCOMPARE(f->user.events, QStringList{});
    }

private:
    std::unique_ptr<DialogFixture> f;
};

QTEST_MAIN(MainDialogTest)
#include "MainDialogTest.moc"
