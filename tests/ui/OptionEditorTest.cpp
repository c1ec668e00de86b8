// The option controls and the selected field: what selecting shows and what
// each click stores.
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DialogDriver.h"
#include "resource.h"

using namespace varnoke;
using varnoke::test::Describe;
using varnoke::test::DialogFixture;
using varnoke::test::Key;
using Texts = std::vector<std::string>;

namespace {

// Drives the option controls of a real dialog with clicks and keys and compares two views of the
// result. Describe reads the fields the dialog stores, and Checks reads what the six controls
// show, so a test can tell a stored change from a displayed one. Each test starts from a fresh
// dialog holding the same four-column table with no row selected. From there a row is selected
// first, because the controls edit the selected field.
class OptionEditorTest : public testing::Test {
protected:
    void SetUp() override {
        // An ASSERT that fails in SetUp returns from it and keeps the test body from running, so
        // nothing is loaded into a dialog that did not open.
        f = std::make_unique<DialogFixture>();
        ASSERT_TRUE(f->ok);
        f->Load(f->Write("wells.txt", "NAME\tEAST\tNORTH\tDEPTH\nA\t1\t2\t3\n"));
        ASSERT_EQ(f->Rows(), (Texts{"NAME", "EAST", "NORTH", "DEPTH"}));
    }
    void TearDown() override { f.reset(); }

    std::unique_ptr<DialogFixture> f;
};

TEST_F(OptionEditorTest, LoadSelectsNothingAndChecksNothing) {
    EXPECT_EQ(Describe(f->dialog->Fields()), (Texts{"E-- S", "E-- S", "E-- S", "E-- S"}));
    EXPECT_EQ(f->SelectedRow(), -1);
    // Six places, in the order export, X, Y, string, integer, float. All are dashes although every
    // stored field is an exported string, since no row is selected.
    EXPECT_EQ(f->Checks(), "------");
    EXPECT_EQ(f->user.messages, Texts{});
}

// The clicks are made in order on row 1; `field` is what that row then stores and `checks` what
// the controls then show.
struct ClickCase {
    const char* name;
    std::vector<int> clicks;
    const char* field;
    const char* checks;

    friend void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in that base a second time.
class ClicksOnTheSelectedField : public OptionEditorTest,
                                 public testing::WithParamInterface<ClickCase> {};

TEST_P(ClicksOnTheSelectedField, StoresAndShows) {
    const ClickCase& c = GetParam();
    // A row with neighbours on both sides, so that the later comparison also shows an edit leaking
    // into another field.
    f->ClickRow(1);
    EXPECT_EQ(f->Checks(), "E--S--");
    for (int id : c.clicks) {
        f->Click(id);
    }
    EXPECT_EQ(f->Checks(), c.checks);
    EXPECT_EQ(Describe(f->dialog->Fields()), (Texts{"E-- S", c.field, "E-- S", "E-- S"}));
    // Selecting another field and coming back shows what was stored.
    f->ClickRow(0);
    // Row 0 still has the default options, so the controls had to change in between and must be
    // filled again from the stored field.
    f->ClickRow(1);
    EXPECT_EQ(f->Checks(), c.checks);
}

// ClearingXCoordLeavesFloat, traced: the first click turns "E-- S" into "EX- F", the second takes
// back only the X and leaves "E-- F". A type other than float is refused while X or Y is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClicksOnTheSelectedField,
    testing::Values(
        ClickCase{"XCoordMakesItFloat", {IDC_CHK_X}, "EX- F", "EX---F"},
        ClickCase{"YCoordMakesItFloat", {IDC_CHK_Y}, "E-Y F", "E-Y--F"},
        ClickCase{"ClearingXCoordLeavesFloat", {IDC_CHK_X, IDC_CHK_X}, "E-- F", "E----F"},
        ClickCase{
            "StringAfterXCoordCleared", {IDC_CHK_X, IDC_CHK_X, IDC_RAD_STRING}, "E-- S", "E--S--"},
        ClickCase{"StringIsRefusedForX", {IDC_CHK_X, IDC_RAD_STRING}, "EX- F", "EX---F"},
        ClickCase{"IntegerIsRefusedForY", {IDC_CHK_Y, IDC_RAD_INTEGER}, "E-Y F", "E-Y--F"},
        ClickCase{"Integer", {IDC_RAD_INTEGER}, "E-- I", "E---I-"},
        ClickCase{"Float", {IDC_RAD_FLOAT}, "E-- F", "E----F"},
        ClickCase{"BothXAndY", {IDC_CHK_X, IDC_CHK_Y}, "EXY F", "EXY--F"},
        ClickCase{"ExportClearedOnXKeepsX", {IDC_CHK_X, IDC_CHK_EXPORT}, "-X- F", "-X---F"},
        ClickCase{"ExportCleared", {IDC_CHK_EXPORT}, "--- S", "---S--"}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// Every selection sets all six controls, each to checked or unchecked.
TEST_F(OptionEditorTest, SelectionSetsAllSixControls) {
    f->ClickRow(1);
    f->Click(IDC_CHK_X);
    f->Click(IDC_CHK_Y);
    f->ClickRow(3);
    f->Click(IDC_RAD_INTEGER);
    f->ClickRow(2);
    f->Click(IDC_CHK_EXPORT);
    EXPECT_EQ(Describe(f->dialog->Fields()), (Texts{"E-- S", "EXY F", "--- S", "E-- I"}));
    // The order makes controls switch both ways: from row 1 to row 0 X, Y and float must go off,
    // and from row 3 back to row 1 they must come on again.
    const std::vector<std::pair<int, std::string>> expected{
        {1, "EXY--F"}, {0, "E--S--"}, {3, "E---I-"}, {1, "EXY--F"}, {2, "---S--"}};
    for (const auto& [row, checks] : expected) {
        f->ClickRow(row);
        EXPECT_EQ(f->Checks(), checks) << "row " << row;
    }
}

TEST_F(OptionEditorTest, KeyboardSelectionShowsTheField) {
    // Makes row 2 differ from its neighbours, so the final check can only pass if that row is the
    // one shown.
    f->ClickRow(2);
    f->Click(IDC_RAD_INTEGER);
    f->ClickRow(0);
    f->Focus(IDC_LIST_FIELDS);
    f->Press(Key::Down);
    f->Press(Key::Down);
    EXPECT_EQ(f->SelectedRow(), 2);
    EXPECT_EQ(f->Checks(), "E---I-");
}

// The list takes the keyboard focus and makes its first row current, yet
// nothing is selected: a click on an option edits no field.
class WithoutSelection : public OptionEditorTest, public testing::WithParamInterface<int> {};

TEST_P(WithoutSelection, NoFieldChanges) {
    f->Focus(IDC_EDIT_TXT);
    // The first Tab goes to the button beside the box, the second to the list.
    f->Press(Key::Tab);
    f->Press(Key::Tab);
    EXPECT_EQ(f->FocusId(), IDC_LIST_FIELDS);
    EXPECT_EQ(f->CaretRow(), 0);
    EXPECT_EQ(f->SelectedRow(), -1);
    f->Click(GetParam());
    // A second click, after the first has already changed the look of the controls, must not reach
    // a field either.
    f->Click(IDC_CHK_X);
    EXPECT_EQ(Describe(f->dialog->Fields()), (Texts{"E-- S", "E-- S", "E-- S", "E-- S"}));
}

INSTANTIATE_TEST_SUITE_P(Options, WithoutSelection,
                         testing::Values(IDC_CHK_EXPORT, IDC_CHK_X, IDC_CHK_Y, IDC_RAD_STRING,
                                         IDC_RAD_INTEGER, IDC_RAD_FLOAT));

// A new table replaces the fields and empties the list; the controls keep
// showing the old field until a field is selected.
TEST_F(OptionEditorTest, NewTableKeepsTheOldLookUntilSelected) {
    f->ClickRow(1);
    f->Click(IDC_CHK_X);
    f->Load(f->Write("second.txt", "A\tB\n"));
    EXPECT_EQ(f->Rows(), (Texts{"A", "B"}));
    EXPECT_EQ(f->SelectedRow(), -1);
    EXPECT_EQ(f->Checks(), "EX---F");
    // Row 1 was selected before the load; this click must not reach the new field at the same
    // index.
    f->Click(IDC_CHK_Y);
    EXPECT_EQ(Describe(f->dialog->Fields()), (Texts{"E-- S", "E-- S"}));
    f->ClickRow(1);
    EXPECT_EQ(f->Checks(), "E--S--");
}

} // namespace
