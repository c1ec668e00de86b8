// varnoke-convert and the tables people have: empty cells, quoted cells,
// other separators, X and Y kept as attributes, what the run says of a
// stopping line and of cells that are not plain numbers, and converting
// again into the same names. Each table is read back through GDAL.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConvertProcess.h"
#include "Files.h"
#include "OgrInfo.h"

namespace varnoke::test {
namespace {

// One conversion and what it must leave behind. ConvertsAndSays writes `table` to in.txt, runs the
// program with `options`, then compares status, standard error and out.LOG in full, and looks in
// the finished set for the lines of `shown`.
struct FormatCase {
    // Becomes the last part of the test's name, so it has to be unique in kCases and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // The bytes of in.txt. Where a digit or a letter from a to f follows a \x escape it is written
    // as an escape too: in "51\xC2\xB0\x32\x38'E" a plain 28 after \xB0 would be taken into that
    // escape.
    std::string table;
    std::vector<std::string> options; // before INPUT and OUTPUT
    // 0 for a table converted to its end, 3 for one that stopped at a line; the log of a stopped
    // run ends in "Record Count: -1", and the points before that line stay in the set.
    int status;
    std::string err;                // standard error, exactly
    std::string log;                // out.LOG, exactly
    // Each is looked for by itself, so their order and number are not checked. Empty means that
    // the set is not read back at all.
    std::vector<std::string> shown; // lines ogrinfo -al -q shows
};

// GoogleTest finds this by its name and argument type when it prints a parameter. Without it the
// struct would be shown as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// Defined above kCases because the cases are built from it: within one source file such objects
// are initialised in the order they are written, and a later definition would still be empty when
// With copies it.
const std::vector<std::string> kXY = {"-x", "EAST", "-y", "NORTH"};
const std::vector<std::string> kAuto = {"--separator", "auto"};

// Takes `options` by value and returns the copy, so kXY and kAuto stay as they are for the next
// case. Calls can be nested: With(kAuto, With(kXY, {"-f", "DEPTH"})) gives --separator auto -x
// EAST -y NORTH -f DEPTH.
std::vector<std::string> With(std::vector<std::string> options,
                              const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

// A quoted cell left open, then more than a record may hold.
std::string PastTheBound() {
    std::string table = "NAME\tEAST\tNORTH\nA\t1\t2\nB\t3\t\"open\n";
    // With its line end, each filler line is 1024 bytes.
    const std::string line(1023, 'x');
    // The first three lines take 32 bytes, so 1028 filler lines are added and the table reaches
    // 1,052,704 bytes, past 1 MiB by more than 4096. Filler without a quote keeps the cell open
    // throughout.
    while (table.size() < (std::size_t{1} << 20) + 4096) {
        table += line + "\n";
    }
    return table + "C\t5\t6\n";
}

// A hint is expected only where it would help. "B\t4\t\t6" has 3 values with the two TABs as one
// and 4 with an empty cell, as many as the header, so --empty-cells is named. "B\t4\t\t5\t6\t7"
// has 5 or 6 against 4, so it is not. Cells that are not plain numbers are read by what is left of
// them: "12-5" gives 125, "--5" gives -5, and the long NORTH cell joins its 2 and 1911 into 21911.
const FormatCase kCases[] = {
    {"CommasWithoutTheOption",
     "NAME,EAST,NORTH\nA,1,2\n",
     {},
     0,
     "The header has one column, \"NAME,EAST,NORTH\": where the cells are separated by commas, "
     "varnoke-convert --separator auto or --separator comma reads them.\n"
     "No column is marked X Coord: every point's X is 0.\n"
     "No column is marked Y Coord: every point's Y is 0.\n",
     "Record Count: 1\n",
     {"  NAME,EAST, (String) = A,1,2", "POINT (0 0)"}},
    {"SemicolonsWithoutTheOption",
     "NAME;EAST;NORTH\nA;1;2\n",
     {},
     0,
     "The header has one column, \"NAME;EAST;NORTH\": where the cells are separated by "
     "semicolons, varnoke-convert --separator auto or --separator semicolon reads them.\n"
     "No column is marked X Coord: every point's X is 0.\n"
     "No column is marked Y Coord: every point's Y is 0.\n",
     "Record Count: 1\n",
     {"POINT (0 0)"}},
    {"PipesWithoutTheOption",
     "NAME|EAST|NORTH\nA|1|2\n",
     {},
     0,
     "The header has one column, \"NAME|EAST|NORTH\": where the cells are separated by pipes, "
     "varnoke-convert --separator auto or --separator pipe reads them.\n"
     "No column is marked X Coord: every point's X is 0.\n"
     "No column is marked Y Coord: every point's Y is 0.\n",
     "Record Count: 1\n",
     {"POINT (0 0)"}},
    {"TwoTabsStopByDefault",
     "NAME\tEAST\tNORTH\tDEPTH\nA\t1\t2\t3\nB\t4\t\t6\n",
     With(kXY, {"-f", "DEPTH"}),
     3,
     "Conversion stopped at line 3. See the LOG file.\n"
     "Line 3 has 3 values where the header has 4.\n"
     "Two TABs in a row count as one; varnoke-convert --empty-cells reads them as an empty "
     "cell.\nout.LOG\n",
     "Erorr Line: B\t4\t\t6\nRecord Count: -1\n",
     {"POINT (1 2)"}},
    {"ShortLineStops",
     "NAME\tEAST\tNORTH\tDEPTH\nA\t1\t2\t3\nB\t4\n",
     kXY,
     3,
     "Conversion stopped at line 3. See the LOG file.\n"
     "Line 3 has 2 values where the header has 4.\nout.LOG\n",
     "Erorr Line: B\t4\nRecord Count: -1\n",
     {"POINT (1 2)"}},
    {"TwoTabsInALineTooLong",
     "NAME\tEAST\tNORTH\tDEPTH\nA\t1\t2\t3\nB\t4\t\t5\t6\t7\n",
     kXY,
     3,
     "Conversion stopped at line 3. See the LOG file.\n"
     "Line 3 has 5 values where the header has 4.\nout.LOG\n",
     "Erorr Line: B\t4\t\t5\t6\t7\nRecord Count: -1\n",
     {"POINT (1 2)"}},
    {"ALongCellIsQuotedByItsStart",
     "NAME\tEAST\tNORTH\nA\t1\t2 metres above the sea, as the survey of 1911 measured it at the "
     "old mill\n",
     kXY,
     0,
     "NORTH: 1 cell was not a plain number; line 2, \"2 metres above the sea, as the survey of "
     "1911 measured it at...\", was read as 21911\n",
     "Record Count: 1\n",
     {"POINT (1 21911)"}},
    {"EmptyCellsStoredBlank",
     "NAME\tEAST\tNORTH\tDEPTH\tN\nA\t1\t2\t\t\n\t3\t4\t5\t6\n",
     With(kXY, {"--empty-cells", "-f", "DEPTH", "-i", "N"}),
     0,
     "",
     "Record Count: 2\n",
     {"  NAME (String) = A", "  DEPTH (Real) = (null)", "  N (Integer64) = (null)",
      "  NAME (String) = (null)", "  DEPTH (Real) = 5.00000000", "  N (Integer64) = 6",
      "POINT (3 4)"}},
    {"EmptyYStops",
     "NAME\tEAST\tNORTH\nA\t1\t2\nB\t3\t\n",
     With(kXY, {"--empty-cells"}),
     3,
     "Conversion stopped at line 3. See the LOG file.\nLine 3 has an empty X or Y.\nout.LOG\n",
     "Erorr Line: B\t3\t\nRecord Count: -1\n",
     {"POINT (1 2)"}},
    {"QuotedCells",
     "NAME\tEAST\tNORTH\tNOTE\n\"a b\"\t1\t2\t\"say \"\"hi\"\"\"\n"
     "\"two\r\nlines\"\t3\t4\t\"\"\nC\t5\n",
     With(kXY, {"--quotes"}),
     3,
     "Conversion stopped at line 5. See the LOG file.\n"
     "Line 5 has 2 values where the header has 4.\nout.LOG\n",
     "Erorr Line: C\t5\nRecord Count: -1\n",
     {"  NAME (String) = a b", "  NOTE (String) = say \"hi\"", "  NAME (String) = two\nlines",
      "POINT (3 4)"}},
    {"OpenQuoteAtTheEnd",
     "NAME\tEAST\tNORTH\nA\t1\t2\nB\t3\t\"4\nC\t5\t6\n",
     With(kXY, {"--quotes"}),
     3,
     "Conversion stopped at line 3. See the LOG file.\n"
     "Line 3 opens a quoted cell that is never closed.\nout.LOG\n",
     "Erorr Line: B\t3\t\"4\nRecord Count: -1\n",
     {"POINT (1 2)"}},
    {"OpenQuotePastTheBound",
     PastTheBound(),
     With(kXY, {"--quotes"}),
     3,
     "Conversion stopped at line 3. See the LOG file.\n"
     "Line 3 opens a quoted cell that is never closed.\nout.LOG\n",
     "Erorr Line: B\t3\t\"open\nRecord Count: -1\n",
     {"POINT (1 2)"}},
    {"SemicolonWithDecimalCommas",
     "Name;EAST;NORTH;Tiefe\r\nBrunnen 1;13,3777;52,5163;1.234,5\r\n\"Brunnen; "
     "S\xC3\xBC\x64\";-3,7;"
     "-46,6;12,5\r\n",
     With(kXY, {"--separator", ";", "-f", "Tiefe"}),
     0,
     "",
     "Record Count: 2\n",
     {"POINT (13.3777 52.5163)", "  Tiefe (Real) = 1234.50000000",
      "  Name (String) = Brunnen; S\xC3\xBC\x64", "POINT (-3.7 -46.6)"}},
    {"CommaWithQuotedDecimalCommas",
     "NAME,EAST,NORTH\nA,\"12,5\",\"3,25\"\nB,\"1,5\",2\n",
     With(kXY, {"--separator", "comma"}),
     0,
     "",
     "Record Count: 2\n",
     {"POINT (12.5 3.25)", "POINT (1.5 2.0)"}},
    {"QuotedHeaderOfAllTextCells",
     "\"NAME\",\"EAST\",\"NORTH\"\n\"Mill, old\",1.5,2.5\n",
     With(kXY, {"--separator", ","}),
     0,
     "",
     "Record Count: 1\n",
     {"  NAME (String) = Mill, old", "POINT (1.5 2.5)"}},
    {"PipeAsTheSeparator",
     "NAME|EAST|NORTH\nA|1|\n",
     With(kXY, {"--separator", "pipe"}),
     3,
     "Conversion stopped at line 2. See the LOG file.\nLine 2 has an empty X or Y.\nout.LOG\n",
     "Erorr Line: A|1|\nRecord Count: -1\n",
     {}},
    {"KeepXY",
     "NAME\tEAST\tNORTH\nA\t1.5\t-2.25\n",
     With(kXY, {"--keep-xy"}),
     0,
     "",
     "Record Count: 1\n",
     {"  EAST (Real) = 1.50000000", "  NORTH (Real) = -2.25000000", "POINT (1.5 -2.25)"}},
    {"CellsThatAreNotPlainNumbers",
     "NAME\tEAST\tNORTH\tDEPTH\tN\nA\t1\t2\t+3\t 4 \nB\t1,234.5\t-2\t3\t4\nC\t1\t2\t3\t4\n"
     "D\tn/a\t51\xC2\xB0\x32\x38'E\t--5\t12-5\nE\t2\t3e\t4\t5\n",
     With(kXY, {"-f", "DEPTH", "-i", "N"}),
     0,
     "EAST: 1 cell was not a plain number; line 5, \"n/a\", was read as 0\n"
     "NORTH: 2 cells were not plain numbers; line 5, \"51\xC2\xB0\x32\x38'E\", was read as 5128\n"
     "DEPTH: 1 cell was not a plain number; line 5, \"--5\", was read as -5\n"
     "N: 1 cell was not a plain number; line 5, \"12-5\", was read as 125\n",
     "Record Count: 5\n",
     {"POINT (0 5128)", "  DEPTH (Real) = -5.00000000", "  N (Integer64) = 125",
      "POINT (1234.5 -2)"}},
    // --separator auto: each reading the table may be found in.
    {"AutoSemicolonsWithQuotedCells",
     "Name;EAST;NORTH\r\n\"Brunnen \"\"Alte Post\"\"\";13,5;52,1\r\n",
     With(kAuto, kXY),
     0,
     "The table was read as cells separated by semicolons, with quoted cells.\n",
     "Record Count: 1\n",
     {"  Name (String) = Brunnen \"Alte Post\"", "POINT (13.5 52.1)"}},
    {"AutoCommasWithQuotedSeparatorsAndLineBreaks",
     "id,NAME,EAST,NORTH\n1,\"Mill, old\nby the river\",1,2\n2,B,3,4\n",
     With(kAuto, kXY),
     0,
     "The table was read as cells separated by commas, with quoted cells.\n",
     "Record Count: 2\n",
     {"  NAME (String) = Mill, old\nby the river", "POINT (1 2)", "POINT (3 4)"}},
    {"AutoPipesWithAnEmptyCell",
     "NAME|EAST|NORTH|DEPTH\nA|1|2|\nB|3|4|5\n",
     With(kAuto, With(kXY, {"-f", "DEPTH"})),
     0,
     "The table was read as cells separated by pipes, with quoted cells.\n",
     "Record Count: 2\n",
     {"  NAME (String) = A", "  DEPTH (Real) = (null)", "POINT (1 2)",
      "  DEPTH (Real) = 5.00000000", "POINT (3 4)"}},
    {"AutoEmptyCellsOfASpreadsheetsTabs",
     "NAME\tEAST\tNORTH\tDEPTH\nA\t1\t2\t\n\"B\tC\"\t3\t4\t5\n",
     With(kAuto, With(kXY, {"-f", "DEPTH"})),
     0,
     "The table was read as cells separated by TABs, every TAB a separator, with quoted cells.\n",
     "Record Count: 2\n",
     {"  DEPTH (Real) = (null)", "  NAME (String) = B\tC", "  DEPTH (Real) = 5.00000000"}},
    {"AutoKeepsTheQuotesOfAWholeTabTable",
     "NAME\tEAST\tNORTH\n\"Brunnen \"\"Alte Post\"\"\"\t1\t2\n",
     With(kAuto, kXY),
     0,
     "The table was read as cells separated by TABs, a run of TABs one separator. 1 cell is "
     "quoted as spreadsheets quote cells; it keeps its quotes.\n"
     "varnoke-convert --quotes reads such cells without their quotes.\n",
     "Record Count: 1\n",
     {"  NAME (String) = \"Brunnen \"\"Alte Post\"\"\"", "POINT (1 2)"}},
    {"AutoWithQuotesFixed",
     "NAME\tEAST\tNORTH\n\"Brunnen \"\"Alte Post\"\"\"\t1\t2\n",
     With(kAuto, With(kXY, {"--quotes"})),
     0,
     "The table was read as cells separated by TABs, a run of TABs one separator, with quoted "
     "cells.\n",
     "Record Count: 1\n",
     {"  NAME (String) = Brunnen \"Alte Post\"", "POINT (1 2)"}},
    // Empty cells fixed: that reading is whole, so the quotes stay, counted.
    {"AutoWithEmptyCellsFixed",
     "NAME\tEAST\tNORTH\tDEPTH\n\"A\"\t1\t2\t\nB\t3\t4\t5\n",
     With(kAuto, With(kXY, {"--empty-cells", "-f", "DEPTH"})),
     0,
     "The table was read as cells separated by TABs, every TAB a separator. 1 cell is quoted "
     "as spreadsheets quote cells; it keeps its quotes.\n"
     "varnoke-convert --quotes reads such cells without their quotes.\n",
     "Record Count: 2\n",
     {"  NAME (String) = \"A\"", "  DEPTH (Real) = (null)", "  DEPTH (Real) = 5.00000000"}},
    {"AutoKeepsAlignedTabs",
     "NAME\t\tEAST\tNORTH\nA\t\t1\t2\nB\t\t3\t4\n",
     With(kAuto, kXY),
     0,
     "The table was read as cells separated by TABs, a run of TABs one separator.\n",
     "Record Count: 2\n",
     {"  NAME (String) = B", "POINT (3 4)"}},
    {"AutoNamesAHeaderCellWithoutName",
     "id,,EAST,NORTH\n1,a,1,2\n",
     With(kAuto, kXY),
     0,
     "The table was read as cells separated by commas, with quoted cells. Header cell 2 has no "
     "name: it is named field_2.\n",
     "Record Count: 1\n",
     {"  field_2 (String) = a", "POINT (1 2)"}},
    {"AutoStopsAtALineNoReadingMakesWhole",
     "NAME;EAST;NORTH\nA;1;2\nB;3;4\nC;5\n",
     With(kAuto, kXY),
     3,
     "Conversion stopped at line 4. See the LOG file.\n"
     "Line 4 has 2 values where the header has 3.\nout.LOG\n"
     "The table was read as cells separated by semicolons, with quoted cells.\n",
     "Erorr Line: C;5\nRecord Count: -1\n",
     {"POINT (3 4)"}},
    {"AutoKeepsOneColumnWhereNoSeparatorReadsIt",
     "NAME|EAST\nA|1\nB\n",
     kAuto,
     0,
     "The table was read as cells separated by TABs, a run of TABs one separator.\n"
     "The header has one column, \"NAME|EAST\": where the cells are separated by pipes, "
     "varnoke-convert --separator pipe reads them.\n"
     "No column is marked X Coord: every point's X is 0.\n"
     "No column is marked Y Coord: every point's Y is 0.\n",
     "Record Count: 2\n",
     {"  NAME|EAST (String) = A|1"}},
};

// ConvertTest brings the working folder and the means to run the program; WithParamInterface adds
// GetParam, which TEST_P needs.
class TableFormatTest : public ConvertTest, public ::testing::WithParamInterface<FormatCase> {};

// The checks use EXPECT, so a wrong status still lets the messages and the log be compared, and
// one failing run shows all three.
TEST_P(TableFormatTest, ConvertsAndSays) {
    const FormatCase& c = GetParam();
    Write("in.txt", c.table);
    // The file names go last, after the case's options.
    const ProcessResult run = Run(With(c.options, {"in.txt", "out.shp"}));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    // Compared before ogrinfo is asked for, so status, messages and log are tested on machines
    // without GDAL as well.
    EXPECT_EQ(ReadFile(Path("out.LOG")), LogText(c.log));
    // Skipping returns from the test here, but a check that failed above still makes it a failure.
    if (!HaveOgrInfo()) {
        GTEST_SKIP() << "ogrinfo (gdal-bin) or timeout (coreutils) is not installed";
    }
    if (c.shown.empty()) {
        return; // a set without points
    }
    const std::string info = OgrInfo({"-al", "-q"}, "out.shp");
    for (const std::string& line : c.shown) {
        // The line end is part of what is searched for, so "= 5" cannot pass on a longer value
        // such as "= 56". The start is left open, which lets "POINT (1 2)" match behind ogrinfo's
        // indentation.
        EXPECT_NE(info.find(line + "\n"), std::string::npos) << line << " in:\n" << info;
    }
}

// The lambda names each test after its case, as in Cli/TableFormatTest.ConvertsAndSays/KeepXY, in
// place of a bare index that would shift when a case is added.
INSTANTIATE_TEST_SUITE_P(Cli, TableFormatTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertTest, TheHeaderIsReadByTheTablesRules) {
    // The cells are "NAME", "EAST, m" and """N""": one plain, one with the separator inside its
    // quotes, and one whose doubled quotes stand for quotes of its own.
    Write("in.csv", "\"NAME\",\"EAST, m\",\"\"\"N\"\"\"\n");
    const ProcessResult list = Run({"--list", "--separator", ",", "in.csv"});
    EXPECT_EQ(list.status, 0) << list.err;
    // The comma within the quotes does not divide, and the outer quotes are gone while the doubled
    // ones are left as single.
    EXPECT_EQ(list.out, "1\tNAME\n2\tEAST, m\n3\t\"N\"\n");
    const ProcessResult plain = Run({"--list", "in.csv"});
    EXPECT_EQ(plain.status, 0);
    // Without the option only TABs divide, so the same line is one column name with its quotes and
    // commas untouched. The listing still succeeds.
    EXPECT_EQ(plain.out, "1\t\"NAME\",\"EAST, m\",\"\"\"N\"\"\"\n");
    // The options that divide such a header, on standard error.
    EXPECT_EQ(plain.err,
              "The header has one column, \"\"NAME\",\"EAST, m\",\"\"\"N\"\"\"\": where the "
              "cells are separated by commas, varnoke-convert --separator auto or "
              "--separator comma reads them.\n");
}

TEST_F(ConvertTest, AnUnknownSeparatorIsACommandLineError) {
    Write("in.txt", "NAME\tEAST\n");
    const ProcessResult run = Run({"--separator", ":", "in.txt", "out.shp"});
    EXPECT_EQ(run.status, 2);
    // Of the two colons the first is the value given and the second belongs to the message.
    EXPECT_EQ(run.err, "varnoke-convert: --separator :: give , ; | or TAB, or comma, semicolon, "
                       "pipe or tab, or auto\nRun with --help for more information.\n");
    // The refusal comes before any output is made, so not even a LOG is left.
    EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
}

TEST_F(ConvertTest, OverwriteReplacesTheSetOfTheRunBefore) {
    // Two records here against one in new.txt, so a remnant of the old set would show in the
    // record count or as the text "old".
    Write("old.txt", "NAME\tEAST\tNORTH\nold\t1\t2\nold\t3\t4\n");
    Write("new.txt", "NAME\tEAST\tNORTH\nnew\t5\t6\n");
    // --crs gives this first set a .prj, which the later runs do not ask for. ASSERT, because
    // nothing below means anything without a set to replace.
    ASSERT_EQ(Run(With(kXY, {"--crs", "EPSG:4326", "old.txt", "out.shp"})).status, 0);
    const ProcessResult again = Run(With(kXY, {"new.txt", "out.shp"}));
    // An existing set is status 1, unlike the 2 of a faulty command line.
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "Shp file is already exist.\nout.shp\n"
                         "varnoke-convert: out.shp exists; --overwrite replaces the set\n");
    const ProcessResult replaced = Run(With(kXY, {"--overwrite", "new.txt", "out.shp"}));
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(replaced.err, "");
    // The log holds the new run's line alone: it is replaced, not added to.
    EXPECT_EQ(ReadFile(Path("out.LOG")), LogLine("Record Count: 1"));
    // out.prj must be gone: left from the first run, it would give the new points a coordinate
    // system nobody asked for.
    EXPECT_EQ(Listing(), (std::set<std::string>{"old.txt", "new.txt", "out.shp", "out.shx",
                                                "out.dbf", "out.cpg", "out.LOG"}));
    if (!HaveOgrInfo()) {
        GTEST_SKIP() << "ogrinfo (gdal-bin) or timeout (coreutils) is not installed";
    }
    const std::string info = OgrInfo({"-al", "-q"}, "out.shp");
    // POINT follows NAME directly because EAST and NORTH are not kept as attributes without
    // --keep-xy.
    EXPECT_NE(info.find("  NAME (String) = new\n  POINT (5 6)\n"), std::string::npos) << info;
    EXPECT_EQ(info.find("old"), std::string::npos) << info;
}

// A table the plain reading reads whole converts to the same bytes with
// --separator auto as without it.
TEST_F(ConvertTest, AutoLeavesAPlainTablesBytesAsTheyWere) {
    // Things that could tempt the search to another reading: a quoted cell, a decimal comma, two
    // TABs in a row and a blank line. With a run of TABs as one separator each record still has 3
    // values.
    Write("in.txt", "NAME\tEAST\tNORTH\n\"A\"\t1,5\t2\nB\t\t3\t4\n\nC\t5\t6\n");
    ASSERT_EQ(Run(With(kXY, {"in.txt", "plain.shp"})).status, 0);
    const ProcessResult found = Run(With(kAuto, With(kXY, {"in.txt", "found.shp"})));
    ASSERT_EQ(found.status, 0) << found.err;
    // No .prj in the list, as neither run names a --crs.
    for (const char* extension : {".shp", ".shx", ".dbf", ".cpg", ".LOG"}) {
        EXPECT_EQ(ReadFile(Path(std::string("found") + extension)),
                  ReadFile(Path(std::string("plain") + extension)))
            << extension;
    }
}

TEST_F(ConvertTest, ListFindsTheReadingAndSaysItOnStandardError) {
    // The comma stands inside a quoted cell and must not count as a separator; the third header
    // cell is empty.
    Write("in.csv", "\"NAME\";\"EAST, m\";;NORTH\n\"A\";1;x;2\n");
    const ProcessResult list = Run({"--list", "--separator", "auto", "in.csv"});
    EXPECT_EQ(list.status, 0) << list.err;
    // The nameless cell is called after its position, and standard output carries the list alone,
    // so a script can read it without the remarks.
    EXPECT_EQ(list.out, "1\tNAME\n2\tEAST, m\n3\tfield_3\n4\tNORTH\n");
    EXPECT_EQ(list.err, "The table was read as cells separated by semicolons, with quoted "
                        "cells. Header cell 3 has no name: it is named field_3.\n");
    // A header of one column that no reading divides: the separator's own
    // option is named.
    Write("one.txt", "NAME|EAST\nA|1\nB\n");
    // Split at pipes, line "B" would have 1 value against the header's 2, so that reading is not
    // whole and the table stays one column.
    const ProcessResult one = Run({"--list", "--separator", "auto", "one.txt"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "1\tNAME|EAST\n");
    // Only --separator pipe is offered here, since auto has just been tried; without it the hint
    // names both.
    EXPECT_EQ(one.err,
              "The table was read as cells separated by TABs, a run of TABs one separator.\n"
              "The header has one column, \"NAME|EAST\": where the cells are separated by "
              "pipes, varnoke-convert --separator pipe reads them.\n");
}

// A column asked for by name in a header of one column that holds another
// separator: the refusal names the options that read it, by names every
// shell passes as they are.
TEST_F(ConvertTest, AColumnNotFoundInAOneColumnHeaderNamesTheReading) {
    Write("in.txt", "NAME;EAST;NORTH\nA;1;2\n");
    // kXY asks for EAST, but with TABs as separators the only column is "NAME;EAST;NORTH".
    const ProcessResult run = Run(With(kXY, {"in.txt", "out.shp"}));
    EXPECT_EQ(run.status, 2);
    // The range "from 1 to 1" follows from the single column, and the option is named in its long
    // form though -x was given.
    EXPECT_EQ(run.err,
              "varnoke-convert: --x EAST: no column has this name, nor is it a position from 1 to "
              "1; the columns are 1 \"NAME;EAST;NORTH\"; where the cells are separated by "
              "semicolons, --separator auto or --separator semicolon reads them\n"
              "Run with --help for more information.\n");
    EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
    // The same command with the advice followed: EAST and NORTH are now found, which shows that
    // the hint works as printed.
    const ProcessResult named = Run(With(kXY, {"--separator", "semicolon", "in.txt", "out.shp"}));
    EXPECT_EQ(named.status, 0) << named.err;
}

} // namespace
} // namespace varnoke::test
