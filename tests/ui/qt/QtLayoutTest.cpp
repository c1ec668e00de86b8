// The main dialog's Qt window as the template builds it: controls, texts,
// geometry, font, caption, frame and icon.
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "DialogDriver.h"
#include "MainDialog.h"
#include "QtDriver.h"
#include "resource.h"

using namespace varnoke;
using varnoke::test::DialogFixture;

namespace {

// Compares the window built from the main dialog's template with literal expected values.
// Positions and sizes are in dialog units, which the tests convert to pixels with base units taken
// from the dialog's font, so the expectations hold for whatever font the machine supplies. The
// base units are therefore tested by themselves first, against a font with known metrics, and the
// font choice is tested with a made-up list of installed fonts. TextOf hides which widget class
// holds a text and gives an empty string for classes without one, such as the list.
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

class QtLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<DialogFixture>();
        // Stops the test before its body looks at a window that never became active.
        ASSERT_TRUE(f->ok);
    }
    void TearDown() override { f.reset(); }
    QtDialog& Window() const { return QtWindowOf(*f->dialog); }

    std::unique_ptr<DialogFixture> f;
};

// The base width is the rounded average of the 52 Latin letters, not the
// font's average character width, which a CJK font makes twice as wide; the
// base height is the font's height. Checked against Baekmuk Gulim
// (fonts-baekmuk) without hinting, whose file gives: advance widths of the
// letters that add up to 31411 of its 1000 units per em, an average
// character width of 997 units, and a Windows ascent and descent of 740 and
// 265 units, each rounded to pixels for the height.
struct BaseUnitsCase {
    // The height can exceed the pixel size because ascent and descent are rounded separately: at
    // 40 pixels they are 29.6 and 10.6, giving 30 + 11 = 41, where rounding the sum of 40.2 would
    // give 40.
    int pixels, cx, cy;
    friend void PrintTo(const BaseUnitsCase& c, std::ostream* os) { *os << c.pixels << " px"; }
};

class BaseUnitsOfAFontWithKnownMetrics : public testing::TestWithParam<BaseUnitsCase> {};

TEST_P(BaseUnitsOfAFontWithKnownMetrics, AreTheLettersAverageAndTheHeight) {
    const BaseUnitsCase& c = GetParam();
    const QString family = QStringLiteral("Baekmuk Gulim");
    // Qt silently substitutes another font for a missing family, and the numbers below would then
    // be compared with the wrong metrics.
    ASSERT_TRUE(QFontDatabase::hasFamily(family))
        << "Baekmuk Gulim is not installed: fonts-baekmuk, see scripts/install-deps";
    QFont font(family);
    // A size in pixels keeps the result independent of the screen's resolution, which a point size
    // would bring in.
    font.setPixelSize(c.pixels);
    // Hinting may move advance widths to whole pixels, and the average would no longer follow from
    // the file's units.
    font.setHintingPreference(QFont::PreferNoHinting);
    EXPECT_EQ(QFontInfo(font).family(), family);
    const DialogBaseUnits units = BaseUnitsOf(font);
    EXPECT_EQ(units.cx, c.cx);
    EXPECT_EQ(units.cy, c.cy);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BaseUnitsOfAFontWithKnownMetrics,
                         testing::Values(BaseUnitsCase{10, 6, 10},  // 314.1 / 52 = 6.04; 7 + 3
                                         BaseUnitsCase{16, 10, 16}, // 9.67, rounded up; 12 + 4
                                         BaseUnitsCase{20, 12, 20}, // 12.08; 15 + 5
                                         BaseUnitsCase{40, 24, 41}  // 24.16; 30 + 11
                                         ));

// The dialog's base units are those of its font, and its size is the
// template's in them.
TEST_F(QtLayoutTest, BaseUnitsComeFromTheDialogsFont) {
    const DialogBaseUnits units = Window().BaseUnits();
    const DialogBaseUnits ofFont = BaseUnitsOf(Window().font());
    EXPECT_EQ(units.cx, ofFont.cx);
    EXPECT_EQ(units.cy, ofFont.cy);
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height. With base units of 8 and 16, 211 by 166 becomes 422 by 332 pixels.
    EXPECT_EQ(Window().size(), QSize(MulDiv(211, units.cx, 4), MulDiv(166, units.cy, 8)));
}

// One control of the template, with its place and size in dialog units.
struct ControlCase {
    std::size_t index; // in the template's order
    const char* name;
    int id;
    const char* className;
    const char* text;
    int x, y, cx, cy;
    bool tabStop;

    friend void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }
};

class Controls : public QtLayoutTest, public testing::WithParamInterface<ControlCase> {};

TEST_P(Controls, AsTheTemplateSays) {
    const ControlCase& c = GetParam();
    const auto& items = Window().Controls();
    // Fatal, because the next line indexes with c.index and a shorter list would be read past its
    // end.
    ASSERT_EQ(items.size(), 19u);
    const auto& [itemId, widget] = items[c.index];
    EXPECT_EQ(itemId, c.id);
    // Accepts a subclass of the named Qt class as well; on failure the actual class is printed.
    EXPECT_TRUE(widget->inherits(c.className)) << widget->metaObject()->className();
    EXPECT_EQ(TextOf(widget), QString::fromUtf8(c.text));
    const DialogBaseUnits base = Window().BaseUnits();
    // Each value is scaled by itself, x and width with the base width, y and height with the base
    // height. With base units of 8 and 16 the OK button's 132, 142, 36, 17 becomes 264, 284, 72,
    // 34.
    const QRect pixels(MulDiv(c.x, base.cx, 4), MulDiv(c.y, base.cy, 8), MulDiv(c.cx, base.cx, 4),
                       MulDiv(c.cy, base.cy, 8));
    EXPECT_EQ(widget->geometry(), pixels);
    // Tests the Tab bit alone, so a control that also takes focus by click still counts as a tab
    // stop.
    EXPECT_EQ(bool(widget->focusPolicy() & Qt::TabFocus), c.tabStop);
    // Labels and group boxes share the id -1, so a lookup by id could not tell one from another;
    // they are checked by index alone.
    if (c.id != IDC_STATIC) {
        EXPECT_EQ(Window().GetDlgItem(c.id), widget);
    }
}

// The index follows the template's order, so inserting or moving a control there shifts the
// entries after it and changes the expected count of 19.
INSTANTIATE_TEST_SUITE_P(
    MainDialog, Controls,
    testing::Values(
        ControlCase{0, "OK", win::kIdOk, "QPushButton", "OK", 132, 142, 36, 17, true},
        ControlCase{1, "Close", win::kIdCancel, "QPushButton", "Close", 169, 142, 36, 17, true},
        ControlCase{2, "OuterGroup", -1, "QGroupBox", "", 7, 3, 197, 137, false},
        ControlCase{3, "TxtLabel", -1, "QLabel", "TXT File", 13, 14, 29, 8, false},
        ControlCase{4, "TxtBox", IDC_EDIT_TXT, "QLineEdit", "", 43, 11, 141, 13, true},
        ControlCase{5, "TxtChooser", IDC_BTN_TXT, "QPushButton", "...", 185, 10, 14, 16, true},
        ControlCase{6, "FieldsLabel", -1, "QLabel", "Fields", 20, 29, 19, 11, false},
        ControlCase{7, "FieldsList", IDC_LIST_FIELDS, "QListWidget", "", 43, 27, 78, 91, true},
        ControlCase{8, "OptionGroup", -1, "QGroupBox", "", 124, 23, 60, 96, false},
        ControlCase{9, "Export", IDC_CHK_EXPORT, "QCheckBox", "Export", 129, 32, 33, 12, true},
        ControlCase{10, "XCoord", IDC_CHK_X, "QCheckBox", "X Coord", 129, 46, 51, 12, true},
        ControlCase{11, "YCoord", IDC_CHK_Y, "QCheckBox", "Y Coord", 129, 57, 51, 12, true},
        ControlCase{12, "TypeLabel", -1, "QLabel", "Type", 130, 74, 17, 8, false},
        ControlCase{13, "String", IDC_RAD_STRING, "QRadioButton", "String", 144, 84, 35, 9, false},
        ControlCase{14, "Integer", IDC_RAD_INTEGER, "QRadioButton", "Integer", 144, 94, 35, 9,
                    false},
        ControlCase{15, "Float", IDC_RAD_FLOAT, "QRadioButton", "Float", 144, 104, 36, 9, false},
        ControlCase{16, "ShpLabel", -1, "QLabel", "SHP File", 13, 123, 29, 8, false},
        ControlCase{17, "ShpBox", IDC_EDIT_SHP, "QLineEdit", "", 43, 121, 141, 13, true},
        ControlCase{18, "ShpChooser", IDC_BTN_SHP, "QPushButton", "...", 185, 120, 14, 16, true}),
    [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

TEST_F(QtLayoutTest, ListIsPlainSingleSelection) {
    auto* list = qobject_cast<QListWidget*>(Window().GetDlgItem(IDC_LIST_FIELDS));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    // Rows have to stay in the order of the table's columns, since a row number stands for a
    // field.
    EXPECT_FALSE(list->isSortingEnabled());
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(QtLayoutTest, OkIsTheDefaultButton) {
    // The default button is the one Return activates when the focused control does not use the
    // key.
    EXPECT_TRUE(qobject_cast<QPushButton*>(Window().GetDlgItem(win::kIdOk))->isDefault());
}

TEST_F(QtLayoutTest, CaptionFrameAndIcon) {
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Varnoke (Point Type)"));
    // Equal limits mean the user cannot resize the window.
    EXPECT_EQ(Window().minimumSize(), Window().maximumSize());
    const Qt::WindowFlags flags = Window().windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    const QList<QSize> sizes = Window().windowIcon().availableSizes();
    // These sizes must be present; further ones are allowed.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    }
}

TEST_F(QtLayoutTest, DialogFont) {
    const QFont font = Window().font();
    EXPECT_EQ(font.pointSize(), 9);
    EXPECT_EQ(font.weight(), QFont::Normal);
    // Starts from the fallback and takes the first listed family that is installed, so the test
    // passes whichever of these fonts the machine has.
    QString expected = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    for (const QString& family :
         {QStringLiteral("굴림"), QStringLiteral("Gulim"), QStringLiteral("Baekmuk Gulim")}) {
        if (QFontDatabase::hasFamily(family)) {
            expected = family;
            break;
        }
    }
    EXPECT_EQ(font.family(), expected);
    for (const auto& item : Window().Controls()) {
        // No control may have a font of its own, since the layout is measured in the dialog's.
        EXPECT_EQ(item.second->font(), font);
    }
}

// `installed` stands in for the machine's fonts, which makes the choice repeatable everywhere.
struct FontCase {
    const char* name;
    QStringList installed;
    QString expected; // empty: the system's font

    friend void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }
};

class FontChoice : public testing::TestWithParam<FontCase> {};

TEST_P(FontChoice, FaceStandInOrSystemFont) {
    const FontCase& c = GetParam();
    // The lambda answers from the case's list in place of the font database. The font is only
    // named, not loaded, so a family need not exist on the machine.
    const QFont font = ResolveDialogFont(
        kMainDialog, [&c](const QString& family) { return c.installed.contains(family); });
    const QString expected = c.expected.isEmpty()
                                 ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                                 : c.expected;
    EXPECT_EQ(font.family(), expected);
    // Size and weight stay the same whichever family is chosen.
    EXPECT_EQ(font.pointSize(), 9);
    EXPECT_EQ(font.weight(), QFont::Normal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontChoice,
    testing::Values(FontCase{"TheFaceItself", {"굴림", "Baekmuk Gulim"}, "굴림"},
                    FontCase{"ItsEnglishName", {"Gulim", "Baekmuk Gulim"}, "Gulim"},
                    FontCase{"TheStandIn", {"Baekmuk Gulim", "DejaVu Sans"}, "Baekmuk Gulim"},
                    FontCase{"NoneOfThem", {"DejaVu Sans"}, ""}),
    [](const testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

} // namespace
