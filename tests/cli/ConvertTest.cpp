// varnoke-convert seen from outside: exit statuses with their messages,
// --list, column selection, the files it writes and the progress display.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <shapefil.h>

#include "ConvertProcess.h"
#include "ShapeSet.h"

namespace varnoke::test {
namespace {

// Second line of a usage error. Usage() appends it to messages the program words itself, and
// StatusAndMessage looks for it at the end of those the argument parser words.
const std::string kHint = "Run with --help for more information.\n";

const char kWells[] = "NAME\tEAST\tNORTH\tDEPTH\tCOUNT\n"
                      "Old Mill\t-3.1875\t51.4816\t12.5\t3\n"
                      "Quarry Hill\t-2.5879\t51.4545\t40.25\t12\n";
// Must list the columns of kWells in order, since it ends the expected text for a column that is
// not found. Like kHint, it has to be defined above kExitCases: strings of one source file are
// constructed in order of definition, and that table reads both while it is being built.
const std::string kWellsColumns =
    R"(the columns are 1 "NAME", 2 "EAST", 3 "NORTH", 4 "DEPTH", 5 "COUNT")";

// --- Exit statuses -------------------------------------------------------

enum class Match { Exact, UsageContaining };

// One command line and what must come of it. The cases are filled in by position, so a new member
// belongs at the end, with a default, or the existing rows shift.
struct ExitCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    // Exact: the whole of standard error. UsageContaining: a usage error
    // whose text (worded by the argument parser) contains this.
    std::string err;
    // Exact suits text that is fixed to the last byte; UsageContaining suits the rows where only a
    // fragment, such as the option's name, is pinned down.
    Match match = Match::Exact;
    // Files that exist before the run, with their content.
    std::vector<std::pair<std::string, std::string>> before = {};
};

// Builds the whole of standard error for a usage error: Usage("OUTPUT is required") gives
// "varnoke-convert: OUTPUT is required\n" followed by the hint line.
std::string Usage(const std::string& what) {
    return "varnoke-convert: " + what + "\n" + kHint;
}

// Paths are relative to the work folder, where StatusAndMessage has put wells.txt, short.txt,
// dup.txt and empty.txt; missing.txt is deliberately absent. Status 0 is a completed run, 1 a
// refused one, 2 a wrong command line and 3 a run stopped part way. In NoAttributeField, X and Y
// take two of the five columns and the skips take NAME, position 4 (DEPTH) and COUNT, which leaves
// nothing for the table. A row with status 0 or 3 must end in an output path with a four-character
// extension, because the test cuts that off to name the files made.
const ExitCase kExitCases[] = {
    {"Completed", {"-x", "EAST", "-y", "NORTH", "wells.txt", "out.shp"}, 0, ""},
    {"NoAttributeField",
     {"-x", "EAST", "-y", "NORTH", "-s", "NAME", "-s", "4", "-s", "COUNT", "wells.txt", "out.shp"},
     1,
     "At least one field have to be specified for exporting.\n"},
    {"InputMissing", {"missing.txt", "out.shp"}, 1, "TXT File is not found.\n"},
    {"TableExists",
     {"-x", "EAST", "wells.txt", "out"},
     1,
     "Shp file is already exist.\nout.dbf\nvarnoke-convert: out.dbf exists; --overwrite replaces "
     "the set\n",
     Match::Exact,
     {{"out.dbf", "an earlier table"}}},
    {"InputIsOutput",
     {"out.LOG", "out.shp"},
     1,
     "TXT file is the same as an output file.\n",
     Match::Exact,
     {{"out.LOG", kWells}}},
    {"OutputFolderMissing",
     {"wells.txt", "nowhere/out.shp"},
     1,
     "Could not create SHP File.\nnowhere/out.shp\n"},
    // A path that names no file would give the set hidden names: a wrong
    // command line, told before the table is even looked for.
    {"OutputEmpty", {"-x", "EAST", "wells.txt", ""}, 2, "SHP File has no file name.\n"},
    {"OutputOnlyAnExtension",
     {"-x", "EAST", "missing.txt", ".shp"},
     2,
     "SHP File has no file name.\n.shp\n"},
    {"OutputAFolder", {"-x", "EAST", "wells.txt", "./"}, 2, "SHP File has no file name.\n./\n"},
    {"StoppedAtLine",
     {"-x", "EAST", "-y", "NORTH", "short.txt", "short.shp"},
     3,
     "Conversion stopped at line 4. See the LOG file.\nLine 4 has 4 values where the header has "
     "5.\nshort.LOG\n"},
    {"UnknownOption", {"--colour", "wells.txt", "out.shp"}, 2, "--colour", Match::UsageContaining},
    {"MissingArgument", {"wells.txt", "out.shp", "-x"}, 2, "--x", Match::UsageContaining},
    {"MissingOutput", {"-x", "EAST", "wells.txt"}, 2, Usage("OUTPUT is required")},
    {"ColumnNotFound",
     {"-x", "EASTING", "wells.txt", "out.shp"},
     2,
     Usage("--x EASTING: no column has this name, nor is it a position from 1 to 5; " +
           kWellsColumns)},
    {"PositionOutOfRange",
     {"-y", "6", "wells.txt", "out.shp"},
     2,
     Usage("--y 6: no column has this name, nor is it a position from 1 to 5; " + kWellsColumns)},
    {"ColumnOfNoTable",
     {"-i", "1", "empty.txt", "out.shp"},
     2,
     Usage("--integer 1: no column has this name; the header has no columns")},
    {"AmbiguousName",
     {"-x", "X", "dup.txt", "out.shp"},
     2,
     Usage("--x X: columns 2 and 3 share this name; give the column's position instead")},
    {"IntegerOnX",
     {"-x", "EAST", "-i", "EAST", "wells.txt", "out.shp"},
     2,
     Usage("--integer EAST: column 2 \"EAST\" is given to --x, and an X or Y column takes no "
           "type")},
    {"FloatOnYByPosition",
     {"-f", "3", "-y", "NORTH", "wells.txt", "out.shp"},
     2,
     Usage("--float 3: column 3 \"NORTH\" is given to --y, and an X or Y column takes no type")},
    {"IntegerAndFloat",
     {"-f", "DEPTH", "-i", "4", "wells.txt", "out.shp"},
     2,
     Usage("--float DEPTH: column 4 \"DEPTH\" is also given to --integer; a column takes one "
           "type")},
    {"ListWithOutput", {"--list", "wells.txt", "out.shp"}, 2, Usage("--list takes INPUT alone")},
    {"ListWithColumn", {"-l", "-s", "NAME", "wells.txt"}, 2, Usage("--list takes INPUT alone")},
};

// GoogleTest finds this through the argument's namespace and shows the case's name in its reports;
// without it a failing case would be printed as raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the process fixture to the case parameter, so each row runs as a test of its own with its
// own SetUp() and work folder.
class ExitStatusTest : public ConvertTest, public ::testing::WithParamInterface<ExitCase> {};

// Writes the inputs, notes the folder's names, runs the program once, then checks status, both
// output streams and finally the folder. What the folder must hold depends on the status:
// unchanged after 1 or 2, a full set of files after the others.
TEST_P(ExitStatusTest, StatusAndMessage) {
    const ExitCase& c = GetParam();
    Write("wells.txt", kWells);
    Write("short.txt", std::string(kWells) + "Gap\t1.0\t2.0\t3\n");
    Write("dup.txt", "Name\tX\tX\tDEPTH\n");
    Write("empty.txt", "");
    for (const auto& [name, content] : c.before) {
        Write(name, content);
    }
    // Taken after the inputs and the case's own files are written, so that any difference later is
    // the run's doing.
    const std::set<std::string> before = Listing();

    const ProcessResult run = Run(c.args);

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    if (c.match == Match::Exact) {
        EXPECT_EQ(run.err, c.err);
    } else {
        // The parser's wording is left open, but the frame is not: the program's name in front,
        // the expected fragment somewhere, the hint as the last line, and exactly two newlines,
        // which means a message of one line plus the hint.
        EXPECT_TRUE(run.err.starts_with("varnoke-convert: ")) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.ends_with("\n" + kHint)) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    }
    if (c.status == 1 || c.status == 2) {
        EXPECT_EQ(Listing(), before) << "a refused run created files";
        // Listing() compares names alone, so a file overwritten in place would pass it. The
        // contents are compared too: in TableExists out.dbf must still hold "an earlier table",
        // and in InputIsOutput the input out.LOG must not have been replaced by a log.
        for (const auto& [name, content] : c.before) {
            EXPECT_EQ(ReadFile(Path(name)), content) << name;
        }
    } else {
        std::set<std::string> made = before;
        // Drops the four characters of ".shp": "short.shp" becomes "short". A run stopped at a bad
        // line is expected to leave the same five files as a completed one.
        const std::string base = c.args.back().substr(0, c.args.back().size() - 4);
        for (const char* suffix : {".shp", ".shx", ".dbf", ".cpg", ".LOG"}) {
            made.insert(base + suffix);
        }
        EXPECT_EQ(Listing(), made);
    }
}

// The case's name becomes the last part of the test's name, so names must be unique within the
// table and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cli, ExitStatusTest, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// On Windows a backslash ends a folder's name too: "sets\" and
// "sets\.shp" name no file, a wrong command line told first.
TEST_F(ConvertTest, AFolderEndingInABackslashNamesNoFileOnWindows) {
    if (!ConvertsOnWindows()) {
        GTEST_SKIP() << "a backslash is part of a file's name on a POSIX system";
    }
    Write("wells.txt", kWells);
    std::filesystem::create_directory(Path("sets"));
    // The input is missing.txt, which does not exist, so getting the message about the output
    // proves that the output path is checked first.
    for (const std::string output : {"sets\\", "sets\\.shp"}) {
        SCOPED_TRACE(output);
        const ProcessResult run = Run({"-x", "EAST", "missing.txt", output});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "SHP File has no file name.\n" + output + "\n");
        EXPECT_EQ(Listing(), (std::set<std::string>{"sets", "wells.txt"}));
        // A set named from "sets\.shp" would land inside the folder, so the folder itself is
        // checked besides the listing above it.
        EXPECT_TRUE(std::filesystem::is_empty(Path("sets")));
    }
}

// --- --list, --help, --version -------------------------------------------

TEST_F(ConvertTest, ListPrintsPositionsAndNamesAsWritten) {
    // Duplicate names stay apart, non-ASCII names keep their bytes, and the
    // CR of a CR LF line end is not part of the last name.
    Write("names.txt", "Name\tX\tX\tM\xC3\xBChle\t\xEA\xB0\x95\xEC\x88\x98\xEB\x9F\x89\r\n"
                       "a\t1\t2\t3\t4\r\n");
    const ProcessResult run = Run({"--list", "names.txt"});
    EXPECT_EQ(run.status, 0);
    // The two columns named X are told apart by position, 2 and 3, the same numbers that the
    // column options accept.
    EXPECT_EQ(run.out,
              "1\tName\n2\tX\n3\tX\n4\tM\xC3\xBChle\n5\t\xEA\xB0\x95\xEC\x88\x98\xEB\x9F\x89\n");
    EXPECT_EQ(run.err, "");
    // Listing the columns is not a conversion, so not even a LOG appears.
    EXPECT_EQ(Listing(), std::set<std::string>{"names.txt"});
}

TEST_F(ConvertTest, ListThatCannotBeWrittenFails) {
    Write("wells.txt", kWells);
    // Linux's /dev/full accepts being opened but fails writes with "no space left", so the program
    // has to notice the failed write and not report success.
    const ProcessResult run = Run({"--list", "wells.txt"}, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "varnoke-convert: could not write the column list to standard output\n");
}

TEST_F(ConvertTest, HelpAndVersionGoToStandardOutput) {
    const ProcessResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // VARNOKE_VERSION is a string literal supplied by the build and joined to its neighbours at
    // compile time.
    EXPECT_EQ(version.out, "varnoke-convert " VARNOKE_VERSION "\n");
    EXPECT_EQ(version.err, "");

    const ProcessResult help = Run({"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: varnoke-convert [OPTIONS] INPUT OUTPUT\n"))
        << help.out;
    EXPECT_NE(help.out.find("-s, --skip COLUMN"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

// "/?" is the help switch of Windows programs; elsewhere it is a path.
TEST_F(ConvertTest, SlashQuestionMarkIsTheHelpOnWindows) {
    // Where "/?" is no switch, it counts as INPUT, so the complaint is that OUTPUT is absent and
    // not that an option is unknown.
    const ProcessResult run = Run({"/?"});
    if (ConvertsOnWindows()) {
        EXPECT_EQ(run.status, 0);
        // Compared with a second run's --help, so the help text can change without touching this
        // test.
        EXPECT_EQ(run.out, Run({"--help"}).out);
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "varnoke-convert: OUTPUT is required\nRun with --help for more information.\n");
    }
    EXPECT_EQ(Listing(), std::set<std::string>{});
}

// With VARNOKE_THREAD_TIMES set (for bench/run --profile), the run ends with
// one line a thread of its layout, the calling thread's first; without it,
// with nothing.
TEST_F(ConvertTest, ThreadTimesShowOneLineAThreadWhenAsked) {
    Write("wells.txt", kWells);
    // The run without the variable comes first and must say nothing, which shows that the lines
    // seen later come from the variable alone.
    const ProcessResult plain = Run({"-x", "EAST", "-y", "NORTH", "wells.txt", "plain.shp"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");

    // Set in the test's own process for the child to inherit. It is removed straight after the
    // run, ahead of the checks, because a failing ASSERT returns at once and would leave it set
    // for later tests in this process.
    ASSERT_EQ(::setenv("VARNOKE_THREAD_TIMES", "1", 1), 0);
    const ProcessResult timed = Run({"-x", "EAST", "-y", "NORTH", "wells.txt", "timed.shp"});
    ::unsetenv("VARNOKE_THREAD_TIMES");
    EXPECT_EQ(timed.status, 0);
    // The two raw strings join into one pattern, and regex_match requires it to cover the whole
    // line, so extra text fails. Times carry exactly four decimals, and a parser's number is a
    // single digit.
    const std::regex line(R"(thread times: (table-writer|parser-\d|point-writer|io))"
                          R"( seconds=\d+\.\d{4} cpu=\d+\.\d{4} waited=\d+\.\d{4} waits=\d+)"
                          R"( writing=\d+\.\d{4})");
    std::vector<std::string> names;
    std::istringstream lines(timed.err);
    for (std::string text; std::getline(lines, text);) {
        EXPECT_TRUE(std::regex_match(text, line)) << text;
        // "thread times: " is 14 characters long, so the thread's name runs from index 14 to the
        // next space: in "thread times: io seconds=..." that space is at 16, which gives "io".
        names.push_back(text.substr(14, text.find(' ', 14) - 14));
    }
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "table-writer");
    // The calling thread must report once, not merely first.
    EXPECT_EQ(std::count(names.begin(), names.end(), "table-writer"), 1);
}

// --- Column selection, read back from the files ------------------------------

struct ExpectedColumn {
    std::string name;
    // The field's type letter as the .dbf stores it: 'C' for character, 'N' for numeric.
    char type; // 'C' or 'N'
    int width;
    int decimals;
};

// A table, the options to convert it with, and what must be read back. `points` and `records` need
// one entry for each data line, and each record one value for each entry of `columns`; the test
// indexes them side by side. Columns used as X or Y, or skipped, do not appear in `columns`.
struct ReadBackCase {
    const char* name;
    std::string table;
    std::vector<std::string> options;
    std::vector<std::pair<double, double>> points;
    std::vector<ExpectedColumn> columns;
    std::vector<std::vector<std::string>> records; // values with the padding trimmed
    std::string err = "";                          // what the run says on standard error
};

// H\xC3\xB6he is "Höhe" and M\xC3\xBChle "Mühle" in UTF-8.
const std::string kTable = "NAME\tEAST\tNORTH\tH\xC3\xB6he\tCOUNT\r\n"
                           "Old Mill\t-3.1875\t51.4816\t12.5\t3\r\n"
                           "M\xC3\xBChle\t13.405\t-52.52\t23\t12\r\n";
// What remains of kTable once EAST and NORTH are used or skipped and no type is given: text fields
// of 250.
const std::vector<ExpectedColumn> kAllText = {
    {"NAME", 'C', 250, 0}, {"H\xC3\xB6he", 'C', 250, 0}, {"COUNT", 'C', 250, 0}};
// Text fields keep a number as it was written, so "12.5" stays "12.5", where a float column would
// hold "12.50000000".
const std::vector<std::vector<std::string>> kAllTextRecords = {{"Old Mill", "12.5", "3"},
                                                               {"M\xC3\xBChle", "23", "12"}};

// Besides plain selection, the rows fix who wins a conflict. In NameBeforePosition, "-x 2" takes
// the column named "2", the third, and gives X 20; read as a position it would give 10. A column
// given to both axes serves as X, and a skip beats an axis. In LaterXColumnWins "later" refers to
// the table, not the command line: NORTH stands right of EAST, so X is 51.4816 although "-x EAST"
// was given last, and EAST does not return as a field.
const ReadBackCase kReadBackCases[] = {
    {"ByName",
     kTable,
     {"-x", "EAST", "-y", "NORTH", "-f", "H\xC3\xB6he", "-i", "COUNT"},
     {{-3.1875, 51.4816}, {13.405, -52.52}},
     {{"NAME", 'C', 250, 0}, {"H\xC3\xB6he", 'N', 18, 8}, {"COUNT", 'N', 18, 0}},
     {{"Old Mill", "12.50000000", "3"}, {"M\xC3\xBChle", "23.00000000", "12"}}},
    {"ByPosition",
     kTable,
     {"-x", "2", "-y", "3", "-f", "4", "-i", "5"},
     {{-3.1875, 51.4816}, {13.405, -52.52}},
     {{"NAME", 'C', 250, 0}, {"H\xC3\xB6he", 'N', 18, 8}, {"COUNT", 'N', 18, 0}},
     {{"Old Mill", "12.50000000", "3"}, {"M\xC3\xBChle", "23.00000000", "12"}}},
    {"NameBeforePosition",
     "NAME\t1\t2\nA\t10\t20\n",
     {"-x", "2", "-y", "1"},
     {{20, 10}},
     {{"NAME", 'C', 250, 0}},
     {{"A"}}},
    {"DuplicateNameByPosition",
     "NAME\tV\tV\nA\t10\t20\n",
     {"-x", "3", "-y", "2"},
     {{20, 10}},
     {{"NAME", 'C', 250, 0}},
     {{"A"}}},
    {"OneColumnAsXAndY", // used as X; Y stays 0
     kTable,
     {"-x", "EAST", "-y", "EAST", "-s", "NORTH"},
     {{-3.1875, 0}, {13.405, 0}},
     kAllText,
     kAllTextRecords,
     "No column is marked Y Coord: every point's Y is 0.\n"},
    {"SkippedXStaysZero",
     kTable,
     {"-x", "EAST", "-s", "EAST", "-y", "NORTH"},
     {{0, 51.4816}, {0, -52.52}},
     kAllText,
     kAllTextRecords,
     "No column is marked X Coord: every point's X is 0.\n"},
    {"LaterXColumnWins",
     kTable,
     {"-x", "NORTH", "-x", "EAST"},
     {{51.4816, 0}, {-52.52, 0}},
     kAllText,
     kAllTextRecords,
     "No column is marked Y Coord: every point's Y is 0.\n"},
};

void PrintTo(const ReadBackCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadBackTest : public ConvertTest, public ::testing::WithParamInterface<ReadBackCase> {};

// Strips spaces from both ends: "  12 " has its first other character at 2 and its last at 3,
// giving "12". An empty or all-blank value has none, and the early test for npos keeps substr from
// being called with it.
std::string Trimmed(const std::string& value) {
    const std::size_t first = value.find_first_not_of(' ');
    const std::size_t last = value.find_last_not_of(' ');
    return first == std::string::npos ? "" : value.substr(first, last - first + 1);
}

// Converts the case's table, then reads the set back from disk and compares points, field
// definitions and values in turn. Sizes are checked with ASSERT before each loop, since the loops
// index the expected and the actual lists together.
TEST_P(ReadBackTest, PointsAndTable) {
    const ReadBackCase& c = GetParam();
    Write("in.txt", c.table);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"in.txt", "out.shp"});

    const ProcessResult run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    // The count in the log is that of the points written, and LogLine() supplies the line end of
    // the build under test.
    EXPECT_EQ(ReadFile(Path("out.LOG")),
              LogLine("Record Count: " + std::to_string(c.points.size())));

    const ShapeSet set = ReadShapeSet(Path("out"));
    ASSERT_TRUE(set.opened);
    EXPECT_EQ(set.shapeType, SHPT_POINT);
    ASSERT_EQ(set.shapes, static_cast<int>(c.points.size()));
    // Every shape is one point.
    ASSERT_EQ(set.points.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        EXPECT_DOUBLE_EQ(set.points[i].x, c.points[i].first) << "point " << i;
        EXPECT_DOUBLE_EQ(set.points[i].y, c.points[i].second) << "point " << i;
    }

    ASSERT_EQ(set.columns.size(), c.columns.size());
    for (std::size_t i = 0; i < set.columns.size(); ++i) {
        EXPECT_EQ(set.columns[i].name, c.columns[i].name);
        EXPECT_EQ(set.columns[i].nativeType, c.columns[i].type) << c.columns[i].name;
        EXPECT_EQ(set.columns[i].width, c.columns[i].width) << c.columns[i].name;
        EXPECT_EQ(set.columns[i].decimals, c.columns[i].decimals) << c.columns[i].name;
    }
    // A .shp and its .dbf are matched by position alone, so there must be as many records as
    // shapes.
    ASSERT_EQ(set.records, set.shapes);
    for (std::size_t r = 0; r < set.values.size(); ++r) {
        for (std::size_t i = 0; i < set.columns.size(); ++i) {
            // The .dbf pads values to the field's width, hence the trimming before comparing.
            EXPECT_EQ(Trimmed(set.values[r][i]), c.records[r][i])
                << "record " << r << ", column " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, ReadBackTest, ::testing::ValuesIn(kReadBackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Progress display on a terminal ------------------------------------------

struct TerminalCase {
    const char* name;
    std::vector<std::string> args;
    int columns; // from 80 on, the bar itself shows beside the counts
    int status;
    bool progress;     // a bar is drawn
    // For a case without a bar, this is the whole of standard error.
    std::string after; // what the terminal shows after the bar is cleared
};

// The Stopped cases give no Y column, so the note about Y follows the stop message. The Quiet
// cases show that -q and --quiet drop the bar but keep the messages.
const TerminalCase kTerminalCases[] = {
    {"Completed", {"-x", "EAST", "-y", "NORTH", "wells.txt", "out.shp"}, 100, 0, true, ""},
    {"NarrowTerminal", {"-x", "EAST", "-y", "NORTH", "wells.txt", "out.shp"}, 30, 0, true, ""},
    {"Stopped",
     {"-x", "EAST", "short.txt", "short.shp"},
     100,
     3,
     true,
     "Conversion stopped at line 4. See the LOG file.\nLine 4 has 4 values where the header has "
     "5.\nshort.LOG\nNo column is marked Y Coord: every point's Y is 0.\n"},
    {"Quiet",
     {"-q", "-x", "EAST", "wells.txt", "out.shp"},
     100,
     0,
     false,
     "No column is marked Y Coord: every point's Y is 0.\n"},
    {"QuietStopped",
     {"--quiet", "-x", "EAST", "short.txt", "short.shp"},
     100,
     3,
     false,
     "Conversion stopped at line 4. See the LOG file.\nLine 4 has 4 values where the header has "
     "5.\nshort.LOG\nNo column is marked Y Coord: every point's Y is 0.\n"},
};

void PrintTo(const TerminalCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalTest : public ConvertTest, public ::testing::WithParamInterface<TerminalCase> {};

// Splits what the terminal received at the last clearing of the line: after it must come exactly
// the expected messages, before it nothing but redraws of the bar, which are then checked one at a
// time.
TEST_P(TerminalTest, ProgressIsDrawnWithinTheWidthAndCleared) {
    const TerminalCase& c = GetParam();
    if (ConvertsOnWindows()) {
        GTEST_SKIP() << "Wine's console on a pseudo-terminal rewrites what the program draws in "
                        "sequences of its own; the bar on a Windows console is tested in process";
    }
    Write("wells.txt", kWells);
    Write("short.txt", std::string(kWells) + "Gap\t1.0\t2.0\t3\n");

    const ProcessResult run = RunOnTerminal(c.args, c.columns);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");

    const std::string clear = "\r\033[K";
    // A redraw has text between "\r" and "\033[K", whereas clearing sends the two back to back, so
    // this finds the final clearing and not a redraw.
    const std::size_t cleared = run.err.rfind(clear);
    if (!c.progress) {
        EXPECT_EQ(run.err, c.after);
        return;
    }
    ASSERT_NE(cleared, std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(cleared + clear.size()), c.after);
    // Every redraw returns to the line's start, fits the terminal and erases
    // what an earlier, longer one left.
    const std::string bars = run.err.substr(0, cleared);
    ASSERT_TRUE(bars.starts_with("\r")) << bars;
    std::size_t start = 0;
    // Each pass takes the text from one "\r" up to the next. For the last redraw `next` is npos;
    // the length then computed is far too large, and substr stops at the end of the string.
    while (start < bars.size()) {
        const std::size_t next = bars.find('\r', start + 1);
        const std::string redraw = bars.substr(start + 1, next - start - 1);
        ASSERT_TRUE(redraw.ends_with("\033[K")) << redraw;
        // The 3 is the length of "\033[K", which takes no room on screen. The comparison is
        // strict: at 30 columns a redraw may fill 29.
        EXPECT_LT(redraw.size() - 3, static_cast<std::size_t>(c.columns)) << redraw;
        EXPECT_NE(redraw.find(" point"), std::string::npos) << redraw;
        // A narrower terminal gets the counts without the bracketed bar, so the bracket is
        // expected from 80 columns on.
        if (c.columns >= 80) {
            EXPECT_TRUE(redraw.starts_with("[")) << redraw;
        }
        start = next == std::string::npos ? bars.size() : next;
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, TerminalTest, ::testing::ValuesIn(kTerminalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the bar's text is longer than the terminal is wide, it is cut to
// leave the last column free: a terminal wraps a line that fills it.
TEST_F(ConvertTest, ABarCutToTheTerminalLeavesItsLastColumnFree) {
    if (ConvertsOnWindows()) {
        GTEST_SKIP() << "Wine's console on a pseudo-terminal rewrites what the program draws in "
                        "sequences of its own; the bar on a Windows console is tested in process";
    }
    Write("wells.txt", kWells);
    const int columns = 12; // narrower than any bar's text
    // The work is the same as in the Completed case; the width alone forces the cut.
    const ProcessResult run =
        RunOnTerminal({"-x", "EAST", "-y", "NORTH", "wells.txt", "out.shp"}, columns);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string clear = "\r\033[K";
    const std::size_t cleared = run.err.rfind(clear);
    ASSERT_NE(cleared, std::string::npos) << run.err;
    const std::string bars = run.err.substr(0, cleared);
    ASSERT_TRUE(bars.starts_with("\r")) << bars;
    for (std::size_t start = 0; start < bars.size();) {
        const std::size_t next = bars.find('\r', start + 1);
        std::string redraw = bars.substr(start + 1, next - start - 1);
        ASSERT_TRUE(redraw.ends_with("\033[K")) << redraw;
        redraw.resize(redraw.size() - 3);
        // Equality, not just an upper limit: at 12 columns each redraw must be exactly 11
        // characters, so cutting away too much fails as well. The word " point" is not looked for
        // here, since the cut may remove it.
        EXPECT_EQ(redraw.size(), static_cast<std::size_t>(columns - 1)) << redraw;
        start = next == std::string::npos ? bars.size() : next;
    }
}

// Ctrl-C typed at the terminal as the bar shows cancels the run, as SIGINT
// does on Linux and the console's Ctrl-C on Windows: exit 130, the message,
// nothing left but the log.
TEST_F(ConvertTest, CtrlCAtTheTerminalCancelsTheRun) {
    std::string table = "ID\tEAST\tNORTH\n";
    // Three million lines of 9 bytes, about 27 MB, so that the run is still going when the key
    // arrives. A table that converts too quickly would finish with status 0 before the Ctrl-C took
    // effect.
    for (int i = 0; i < 3000000; ++i) {
        table += "7\t1.5\t-2\n";
    }
    Write("big.txt", table);
    const ProcessResult run =
        RunOnTerminal({"-x", "EAST", "-y", "NORTH", "big.txt", "big.shp"}, 100, "\x03");
    // 130 is 128 plus 2, the number of SIGINT, as shells report a program ended by it.
    EXPECT_EQ(run.status, 130) << run.err;
    if (ConvertsOnWindows()) {
        // Wine's console redraws the screen in sequences of its own.
        EXPECT_NE(run.err.find("Conversion cancelled."), std::string::npos) << run.err;
    } else {
        EXPECT_TRUE(run.err.ends_with("\r\033[KConversion cancelled.\n"))
            << testing::PrintToString(run.err);
    }
    // The partly written .shp, .shx, .dbf and .cpg must be gone; the log stays and gives -1 in
    // place of a count.
    EXPECT_EQ(Listing(), (std::set<std::string>{"big.txt", "big.LOG"}));
    EXPECT_EQ(ReadFile(Path("big.LOG")), LogLine("Record Count: -1"));
}

} // namespace
} // namespace varnoke::test
