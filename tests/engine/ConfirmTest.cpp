// A run without a column for X or Y: asked through RunOptions::confirm at
// its place among the checks, or said in a note; and the notes a run
// carries.
#include <varnoke/engine.h>

#include <set>
#include <string>
#include <vector>

#include "Files.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

const std::string kTable = "NAME\tEAST\tNORTH\nA\t1\t2\n";

// A column marked X or Y becomes Float and an unmarked one String, so a case that takes the mark
// off EAST also turns it into a text column.
FieldInfo Field(const std::string& name, bool exported, bool isX, bool isY) {
    return FieldInfo{name, exported, isX, isY, isX || isY ? FieldKind::Float : FieldKind::String};
}

struct ConfirmCase {
    const char* name;
    FieldList fields;
    std::vector<bool> answers; // to the questions, in turn
    // Compared as a whole, so number and order matter: the question about X comes before the one
    // about Y.
    std::vector<std::string> questions;
    RunOutcome outcome;
};

// GoogleTest finds this by argument-dependent lookup and prints the name, not the bytes of the
// object, when a case fails.
void PrintTo(const ConfirmCase& c, std::ostream* os) {
    *os << c.name;
}

// These three match the header of kTable. They must stay above kConfirmCases, which copies them
// while it is initialised: objects of one source file are initialised from top to bottom.
const FieldInfo kName = Field("NAME", true, false, false);
const FieldInfo kEast = Field("EAST", true, true, false);
const FieldInfo kNorth = Field("NORTH", true, false, true);

// A mark counts only on an exported column, and a column with both marks serves as X alone. EAST
// with both marks beside kNorth therefore raises no question, while the same EAST beside an
// unmarked NORTH leaves Y to be asked about.
const ConfirmCase kConfirmCases[] = {
    {"BothHeld", {kName, kEast, kNorth}, {}, {}, RunOutcome::Completed},
    {"NoXDeclined",
     {kName, Field("EAST", true, false, false), kNorth},
     {false},
     {msg::kNoXQuestion},
     RunOutcome::Declined},
    {"NoXAccepted",
     {kName, Field("EAST", true, false, false), kNorth},
     {true},
     {msg::kNoXQuestion},
     RunOutcome::Completed},
    {"XNotExportedCountsAsNone",
     {kName, Field("EAST", false, true, false), kNorth},
     {false},
     {msg::kNoXQuestion},
     RunOutcome::Declined},
    {"OneColumnMarkedBothIsX",
     {kName, Field("EAST", true, true, true), kNorth},
     {},
     {},
     RunOutcome::Completed},
    {"BothMarksOnOneColumnLeaveNoY",
     {kName, Field("EAST", true, true, true), Field("NORTH", true, false, false)},
     {false},
     {msg::kNoYQuestion},
     RunOutcome::Declined},
    {"NeitherAcceptedThenDeclined",
     {kName, Field("EAST", true, false, false), Field("NORTH", true, false, false)},
     {true, false},
     {msg::kNoXQuestion, msg::kNoYQuestion},
     RunOutcome::Declined},
};

class ConfirmTest : public TempDirTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmTest, AsksBeforeAnythingIsCreated) {
    const ConfirmCase& c = GetParam();
    std::vector<std::string> asked;
    RunOptions options;
    options.confirm = [&](const std::string& question) {
        asked.push_back(question);
        // The size test guards the index. With no answers the first question gives 1 <= 0, so the
        // vector is not read and the question is declined; a case that asks more than it scripted
        // fails on its outcome or its questions.
        return asked.size() <= c.answers.size() && c.answers[asked.size() - 1];
    };
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = Write("in.txt", kTable),
                                            .fields = c.fields,
                                            .options = options},
                                           Recorder());
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(asked, c.questions);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(result.notes.empty()); // what was asked is not said again
    if (c.outcome == RunOutcome::Declined) {
        // The input is still the sole file, so a declined run has not even begun its output.
        EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
        EXPECT_EQ(result.recordCount, -1);
    }
}

// The case name becomes part of the test name, so GoogleTest needs it unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fields, ConfirmTest, ::testing::ValuesIn(kConfirmCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TempDirTest, ARefusalThatComesFirstIsShownAndNothingAsked) {
    // One file of an earlier set is enough to refuse out.shp, and the message names that file on
    // its second line.
    Write("out.dbf", "an earlier set");
    bool asked = false;
    RunOptions options;
    // The assignment is also the answer: the flag is set and the question accepted. The fields
    // hold no X, so a run that got past the refusal would have to ask.
    options.confirm = [&asked](const std::string&) { return asked = true; };
    const RunResult result =
        RunConversion({.output = Path("out.shp"),
                       .input = Write("in.txt", kTable),
                       .fields = {kName, Field("EAST", true, false, false), kNorth},
                       .options = options},
                      Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Refused);
    EXPECT_FALSE(asked);
    EXPECT_EQ(messages,
              std::vector<std::string>{std::string(msg::kShpExists) + "\n" + Path("out.dbf")});
}

TEST_F(TempDirTest, WithoutConfirmAMissingCoordinateIsNoted) {
    const RunResult result = RunConversion(
        {.output = Path("out.shp"),
         .input = Write("in.txt", kTable),
         .fields = {kName, Field("EAST", true, false, false), Field("NORTH", true, false, false)},
         .options = {}},
        Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Completed);
    // With no callback set, the run goes on without the coordinates and leaves one note for each,
    // X first.
    EXPECT_EQ(result.notes, (std::vector<std::string>{msg::kNoXNote, msg::kNoYNote}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(TempDirTest, TheStopsReasonIsGivenApartFromItsMessage) {
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = Write("in.txt", kTable + "B\t\t3\n"),
                                            .fields = {kName, kEast, kNorth},
                                            .options = {}},
                                           Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Stopped);
    EXPECT_EQ(StoppedMessage(result.line), "Conversion stopped at line 3. See the LOG file.");
    // The row "B\t\t3" has three cells, but the empty one between the tabs is not counted, which
    // leaves 2 values.
    EXPECT_EQ(result.stopReason, "Line 3 has 2 values where the header has 3.");
    // The reading that would read the line is a hint each front end words.
    EXPECT_EQ(result.hints, std::vector<Hint>{{HintKind::EmptyCells}});
    // The log repeats the stopping row with its tabs and gives -1 as the count, although row A was
    // read before it.
    EXPECT_EQ(ReadLog(Path("out.LOG")), "Erorr Line: B\t\t3\nRecord Count: -1\n");
}

TEST_F(TempDirTest, AStopAtALineOfOneValueSaysOneValue) {
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = Write("in.txt", kTable + "B\n"),
                                            .fields = {kName, kEast, kNorth},
                                            .options = {}},
                                           Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Stopped);
    EXPECT_EQ(result.stopReason, "Line 3 has 1 value where the header has 3.");
}

TEST_F(TempDirTest, ACellQuotedInANoteIsDecodedFromTheTablesCharacterSet) {
    // CP1252: 0xB0 is the degree sign, 0xFC the u with diaeresis. An E in a
    // Y column is no hemisphere: the cell is not a plain number.
    RunOptions options;
    // The table's bytes and the field name "N\xFC" are both in this character set, while the
    // expected note is in UTF-8, where 0xFC becomes 0xC3 0xBC. The literals are split after \xB0
    // because a hex escape would swallow the digits that follow.
    options.text.encoding = "CP1252";
    const RunResult result =
        RunConversion({.output = Path("out.shp"),
                       .input = Write("in.txt", "NAME\tEAST\tN\xFC\n"
                                                "A\t1\t2\n"
                                                "B\t1\t51\xB0"
                                                "28'E\n"),
                       .fields = {kName, kEast, Field("N\xFC", true, false, true)},
                       .options = options},
                      Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_EQ(result.notes, std::vector<std::string>{"N\xC3\xBC: 1 cell was not a plain number; "
                                                     "line 3, \"51\xC2\xB0"
                                                     "28'E\", was read as 5128"});
}

// The note on cells that were not plain numbers speaks of the whole table:
// in a table of many batches, its count is of all of them and its line the
// first such cell's.
TEST_F(TempDirTest, TheNoteOnCellsThatWereNotPlainNumbersCountsThemOverTheWholeTable) {
    const int rows = 300000;
    const std::set<int> odd = {3, 150000, rows - 1};
    std::string table = "NAME\tEAST\tNORTH\tDEPTH\n";
    for (int i = 0; i < rows; ++i) {
        table += "well\t" + std::to_string(i) + "\t2\t" + (odd.count(i) != 0 ? "--5" : "7") + "\n";
    }
    const RunResult result = RunConversion(
        {.output = Path("out.shp"),
         .input = Write("in.txt", table),
         .fields = MakeFields({{"NAME", "S"}, {"EAST", "X"}, {"NORTH", "Y"}, {"DEPTH", "F"}}),
         .options = {}},
        Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_EQ(result.notes, std::vector<std::string>{"DEPTH: 3 cells were not plain numbers; "
                                                     "line 5, \"--5\", was read as -5"});
}

} // namespace
} // namespace varnoke::test
