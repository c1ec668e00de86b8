// The table's reading found from the whole table: which reading each kind
// of table gets, the parts the caller fixes, the names of header cells
// without one, and the run that reads the table as its header load did.
#include <varnoke/engine.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Files.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

constexpr TableFormat kPlain{};
constexpr TableFormat kSpreadsheetTabs{Separator::Tab, true, true};

struct FindCase {
    const char* name;
    std::string table;
    TableFormat fixed;
    TableFormat found;
    std::vector<std::string> names;
    long quotedCells = 0;
    std::vector<std::size_t> unnamed = {};
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

const FindCase kFindCases[] = {
    {"PlainTable", "NAME\tEAST\tNORTH\nA\t1\t2\n", {}, kPlain, {"NAME", "EAST", "NORTH"}},
    // Extra TABs in the same places on every line keep the plain reading.
    {"AlignedTabs",
     "NAME\t\tEAST\tNORTH\nA\t\t1\t2\nB\t\t3\t4\n",
     {},
     kPlain,
     {"NAME", "EAST", "NORTH"}},
    {"Semicolons",
     "Name;EAST;NORTH\n\"Brunnen \"\"Alte Post\"\"\";13,5;52,1\n",
     {},
     FormatFor(Separator::Semicolon),
     {"Name", "EAST", "NORTH"}},
    // The reading under which every line is whole, of those the name shows.
    {"TheWholeOfTwoSeparators",
     "a,b;c;d\n1,2;3;4\nx;y;z\n",
     {},
     FormatFor(Separator::Semicolon),
     {"a,b", "c", "d"}},
    {"CommasWithQuotedSeparatorsAndLineBreaks",
     "id,name,x,y\n1,\"Mill, old\nby the river\",1,2\n",
     {},
     FormatFor(Separator::Comma),
     {"id", "name", "x", "y"}},
    {"PipesWithAHeaderCellWithoutName",
     "id||x|y\n1|a|1|2\n",
     {},
     FormatFor(Separator::Pipe),
     {"id", "field_2", "x", "y"},
     0,
     {1}},
    {"EmptyCellInATabTable",
     "NAME\tEAST\tNORTH\tDEPTH\nA\t1\t2\t\nB\t4\t5\t6\n",
     {},
     kSpreadsheetTabs,
     {"NAME", "EAST", "NORTH", "DEPTH"}},
    {"QuotedTabInATabTable",
     "NAME\tEAST\tNORTH\n\"a\tb\"\t1\t2\n",
     {},
     kSpreadsheetTabs,
     {"NAME", "EAST", "NORTH"}},
    // Whole under the plain reading: its bytes stay, and the cells quoted as
    // spreadsheets quote them are counted.
    {"QuotedCellsOfAWholeTabTable",
     "NAME\tEAST\tNORTH\n\"Brunnen \"\"Alte Post\"\"\"\t1\t2\n\"B\"\t3\t4\nsay \"hi\"\t5\t6\n",
     {},
     kPlain,
     {"NAME", "EAST", "NORTH"},
     2},
    {"QuotesFixed",
     "NAME\tEAST\tNORTH\n\"A\"\t1\t2\n",
     {Separator::Tab, false, true},
     {Separator::Tab, false, true},
     {"NAME", "EAST", "NORTH"}},
    // A name that holds a comma, of a table of one column, is no CSV.
    {"OneColumnWhoseNameHoldsAComma", "Name, first\nAda\nGrace\n", {}, kPlain, {"Name, first"}},
    // Where no reading is whole, the one that makes most lines whole.
    {"ASemicolonTableWithABadLine",
     "a;b;c\n1;2;3\n4;5;6\n7;8\n",
     {},
     FormatFor(Separator::Semicolon),
     {"a", "b", "c"}},
    {"ATabTableThatNoReadingMakesWhole",
     "NAME\tEAST\tNORTH\nA\t1\nB\t2\n",
     {},
     kPlain,
     {"NAME", "EAST", "NORTH"}},
    {"EmptyTable", "", {}, kPlain, {}},
};

class FindFormatTest : public TempDirTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindFormatTest, TheHeaderLoadFindsTheReading) {
    const FindCase& c = GetParam();
    FieldList fields;
    TableInfo info;
    ASSERT_TRUE(LoadFieldsFromHeader(Write("in.txt", c.table), fields, Recorder(), &info, {},
                                     c.fixed, true));
    ASSERT_TRUE(info.found.has_value());
    EXPECT_EQ(info.found->format, c.found);
    EXPECT_EQ(info.found->quotedCells, c.quotedCells);
    EXPECT_EQ(info.found->unnamed, c.unnamed);
    std::vector<std::string> names;
    for (const FieldInfo& field : fields) {
        names.push_back(field.name);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Engine, FindFormatTest, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TempDirTest, WithoutFindingTheHeaderIsReadAsGiven) {
    FieldList fields;
    TableInfo info;
    ASSERT_TRUE(LoadFieldsFromHeader(Write("in.txt", "a;b\n1;2\n"), fields, Recorder(), &info));
    EXPECT_FALSE(info.found.has_value());
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(info.hints, std::vector<Hint>{(Hint{HintKind::Separator, Separator::Semicolon})});
}

struct NoteCase {
    const char* name;
    FoundFormat found;
    std::string note;
};

void PrintTo(const NoteCase& c, std::ostream* os) {
    *os << c.name;
}

const NoteCase kNoteCases[] = {
    {"Plain",
     {kPlain, 0, {}},
     "The table was read as cells separated by TABs, a run of TABs one "
     "separator."},
    {"Semicolons",
     {FormatFor(Separator::Semicolon), 0, {}},
     "The table was read as cells separated by semicolons, with quoted cells."},
    {"SpreadsheetTabs",
     {kSpreadsheetTabs, 0, {}},
     "The table was read as cells separated by TABs, every TAB a separator, with quoted cells."},
    {"OneQuotedCell",
     {kPlain, 1, {}},
     "The table was read as cells separated by TABs, a run of TABs one separator. 1 cell is "
     "quoted as spreadsheets quote cells; it keeps its quotes."},
    {"Unnamed",
     {FormatFor(Separator::Comma), 0, {0, 2, 4}},
     "The table was read as cells separated by commas, with quoted cells. Header cells 1, 3 and "
     "5 have no name: they are named field_1, field_3 and field_5."},
};

class FoundFormatNoteTest : public ::testing::TestWithParam<NoteCase> {};

TEST_P(FoundFormatNoteTest, SaysTheReading) {
    EXPECT_EQ(FoundFormatNote(GetParam().found), GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(Engine, FoundFormatNoteTest, ::testing::ValuesIn(kNoteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The run finds the reading the header load found, and says it first.
TEST_F(TempDirTest, TheRunReadsTheTableAsFound) {
    const std::string input = Write("in.csv", "NAME,EAST,NORTH\n\"Mill, old\",1.5,2.5\n");
    FieldList fields;
    TableInfo info;
    ASSERT_TRUE(LoadFieldsFromHeader(input, fields, Recorder(), &info, {}, {}, true));
    ASSERT_EQ(fields.size(), 3u);
    fields[1].isX = true;
    fields[2].isY = true;
    RunOptions options;
    options.findFormat = true;
    options.expectedInput = &info.identity;
    const RunResult result = RunConversion(
        {.output = Path("out.shp"), .input = input, .fields = fields, .options = options},
        Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_EQ(result.recordCount, 1);
    ASSERT_TRUE(result.found.has_value());
    EXPECT_EQ(*result.found, *info.found);
    ASSERT_FALSE(result.notes.empty());
    EXPECT_EQ(result.notes.front(), FoundFormatNote(*info.found));
    EXPECT_TRUE(result.hints.empty());
}

// Lines left out of a table of many batches, on as many threads as the run
// takes, and through the run's new beginning where a late value shows the
// decimal comma: each once, in the table's order.
TEST_F(TempDirTest, LinesLeftOutAreListedOnceInTheTablesOrder) {
    std::string table = "NAME\tEAST\tNORTH\tDEPTH\n";
    std::string expected;
    long points = 0;
    constexpr int kLines = 200000;
    for (int i = 0; i < kLines; ++i) {
        const long line = i + 2;
        if (i % 997 == 0) {
            table += "bad\t1\n";
            expected += std::to_string(line) + "\thas 2 values where the header has 4\tbad\t1\n";
        } else {
            table += "p\t" + std::to_string(i) + "\t2\t3\n";
            ++points;
        }
    }
    table += "late\t1\t2\t2,5\n"; // the decimal comma, past the table's start
    ++points;
    RunOptions options;
    options.badLines = BadLines::Skip;
    const RunResult result = RunConversion(
        {.output = Path("out.shp"),
         .input = Write("in.txt", table),
         .fields = MakeFields({{"NAME", "S"}, {"EAST", "X"}, {"NORTH", "Y"}, {"DEPTH", "F"}}),
         .options = options},
        Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_EQ(result.recordCount, points);
    EXPECT_EQ(result.skippedLines, (kLines + 996) / 997);
    EXPECT_EQ(result.skippedPath, Path("out.skipped.txt"));
    EXPECT_EQ(ReadFile(Path("out.skipped.txt")), AsLogBytes(expected));
    EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace varnoke::test
