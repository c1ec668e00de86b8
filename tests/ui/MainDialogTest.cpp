// The main dialog as its template builds it, on either window system: how
// it starts, its radio group, and the keys and buttons that end it or press
// OK.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dialog.h"
#include "DialogDriver.h"
#include "resource.h"

using namespace varnoke;
using varnoke::test::DialogFixture;
using varnoke::test::Key;
using Texts = std::vector<std::string>;

namespace {

// Drives a freshly built dialog through DialogFixture in each dialog test and compares what it
// reports: texts, check marks, focus, recorded prompts and the result code. MainDialogTest owns
// the fixture, and the parameterized suites Keys and CloseCancels derive from it, so their cases
// share no dialog. MulDivRounds stands apart and checks rounding without one. The two strings here
// are compared whole within recorded events, so they must match the dialog's wording letter for
// letter.
const std::string kNoField = "At least one field have to be specified for exporting.";
const std::string kTxtFilter = "TXT Files (*.txt);;All Files (*.*)";

class MainDialogTest : public testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<DialogFixture>();
        // A fatal failure here makes GoogleTest skip the test body, so no test clicks or types in
        // a dialog that did not come up.
        ASSERT_TRUE(f->ok);
    }
    void TearDown() override { f.reset(); }

    std::unique_ptr<DialogFixture> f;
};

struct MulDivCase {
    int number, numerator, denominator, expected;
    friend void PrintTo(const MulDivCase& c, std::ostream* os) {
        *os << c.number << " * " << c.numerator << " / " << c.denominator;
    }
};

class MulDivRounds : public testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivRounds, ToNearest) {
    const MulDivCase& c = GetParam();
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected);
}

// The exact quotient decides each expected value: 211 * 6 / 4 is 316.5 and gives 317, while 166 *
// 13 / 8 is 269.75 and gives 270.
INSTANTIATE_TEST_SUITE_P(Cases, MulDivRounds,
                         testing::Values(MulDivCase{8, 6, 4, 12},     // exact
                                         MulDivCase{7, 6, 4, 11},     // half rounds up
                                         MulDivCase{5, 7, 8, 4},      // below half rounds down
                                         MulDivCase{3, 13, 8, 5},     // above half rounds up
                                         MulDivCase{211, 6, 4, 317},  // dialog width
                                         MulDivCase{166, 13, 8, 270}, // dialog height
                                         MulDivCase{0, 7, 4, 0}));

TEST_F(MainDialogTest, StartsEmptyWithFocusOnOk) {
    EXPECT_EQ(f->Text(IDC_EDIT_TXT), "");
    EXPECT_EQ(f->Text(IDC_EDIT_SHP), "");
    EXPECT_EQ(f->Rows(), Texts{});
    EXPECT_EQ(f->Checks(), "------");
    EXPECT_EQ(f->FocusId(), win::kIdOk);
}

// Tab visits the tab stops in the template's order; the radio buttons have
// none.
TEST_F(MainDialogTest, TabOrder) {
    std::vector<int> visited;
    // Focus starts on OK, so ten presses visit the nine other stops and come back to OK, which
    // shows that the order wraps around.
    for (int i = 0; i < 10; ++i) {
        f->Press(Key::Tab);
        visited.push_back(f->FocusId());
    }
    EXPECT_EQ(visited, (std::vector<int>{win::kIdCancel, IDC_EDIT_TXT, IDC_BTN_TXT, IDC_LIST_FIELDS,
                                         IDC_CHK_EXPORT, IDC_CHK_X, IDC_CHK_Y, IDC_EDIT_SHP,
                                         IDC_BTN_SHP, win::kIdOk}));
}

TEST_F(MainDialogTest, RadioButtonsAreOneGroup) {
    f->Click(IDC_RAD_INTEGER);
    EXPECT_EQ(f->Checks(), "----I-");
    f->Click(IDC_RAD_FLOAT);
    EXPECT_EQ(f->Checks(), "-----F");
    f->Click(IDC_RAD_STRING);
    EXPECT_EQ(f->Checks(), "---S--");
    // The check boxes stand outside the radio group: both can be set and S stays. Each letter has
    // a fixed place, so clicking X before Export still reads EX.
    f->Click(IDC_CHK_X);
    f->Click(IDC_CHK_EXPORT);
    EXPECT_EQ(f->Checks(), "EX-S--");
}

struct KeyCase {
    // Also ends the test's name, so it must be unique in the list and hold only letters and
    // digits.
    const char* name;
    int focus;
    Key key;
    Texts events;
    int result; // 0: the dialog stays open

    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

// Uses WithParamInterface because TestWithParam would bring in a second testing::Test base beside
// the one from MainDialogTest.
class Keys : public MainDialogTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, EndOrPressOk) {
    const KeyCase& c = GetParam();
    f->Focus(c.focus);
    // The key goes to whatever has focus, so a refused focus must stop the case here, or another
    // control would be tested.
    ASSERT_EQ(f->FocusId(), c.focus);
    f->Press(c.key);
    // With no field set up, pressing OK records the kNoField message and leaves the dialog open,
    // so that message is how a case tells that Enter reached OK.
    EXPECT_EQ(f->user.events, c.events);
    EXPECT_EQ(f->Open(), c.result == 0);
    EXPECT_EQ(f->dialog->Result(), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    testing::Values(
        // The TXT File box takes Enter to load a typed path; an empty box
        // loads nothing.
        KeyCase{"EnterInTheTxtBox", IDC_EDIT_TXT, Key::Return, {}, 0},
        KeyCase{"EnterInTheList", IDC_LIST_FIELDS, Key::Return, {"message " + kNoField}, 0},
        KeyCase{"EnterOnACheckBox", IDC_CHK_X, Key::Return, {"message " + kNoField}, 0},
        KeyCase{
            "KeypadEnterInTheShpBox", IDC_EDIT_SHP, Key::KeypadEnter, {"message " + kNoField}, 0},
        KeyCase{"EnterOnOk", win::kIdOk, Key::Return, {"message " + kNoField}, 0},
        KeyCase{"EnterOnAFileChooserButton",
                IDC_BTN_TXT,
                Key::Return,
                {"open " + kTxtFilter + " (unanswered)"},
                0},
        KeyCase{"EnterOnClose", win::kIdCancel, Key::Return, {}, win::kIdCancel},
        KeyCase{"EscInTheTxtBox", IDC_EDIT_TXT, Key::Escape, {}, win::kIdCancel},
        KeyCase{"EscInTheList", IDC_LIST_FIELDS, Key::Escape, {}, win::kIdCancel},
        KeyCase{"F1FindsNoHelp", IDC_EDIT_TXT, Key::F1, {}, 0}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

class CloseCancels : public MainDialogTest, public testing::WithParamInterface<bool> {};

TEST_P(CloseCancels, ByButtonOrCloseBox) {
    if (GetParam()) {
        f->CloseBox();
    } else {
        f->Click(win::kIdCancel);
    }
    EXPECT_FALSE(f->Open());
    EXPECT_EQ(f->dialog->Result(), win::kIdCancel);
    // Neither way out may show a message or open a chooser.
    EXPECT_EQ(f->user.events, Texts{});
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseCancels, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "CloseBox" : "CloseButton");
                         });

} // namespace
