// varnoke-convert --bad-lines skip: each kind of line that is not a whole
// point left out and listed in <base>.skipped.txt, the run going on to its
// end with the LOG of a completed run; a quote that never closes still
// stops it; and the command lines that are wrong.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConvertProcess.h"
#include "Files.h"
#include "OgrInfo.h"

namespace varnoke::test {
namespace {

// Both coordinates are named, so a bad X or Y cell can make a line unfit, and so the note about a
// missing Y column stays out of standard error, which the cases compare exactly.
const std::vector<std::string> kSkip = {"--bad-lines", "skip", "-x", "EAST", "-y", "NORTH"};

// Takes the options by value and appends to that copy, so kSkip stays as it is for the next case.
// The order is kept: what is passed as `more` comes last, which is how the test puts INPUT and
// OUTPUT after the options.
std::vector<std::string> With(std::vector<std::string> options,
                              const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

struct SkipCase {
    const char* name;
    std::string table;
    std::vector<std::string> options; // before INPUT and OUTPUT
    // Leaving lines out is no failure: such a run still ends with 0. A quote that never closes
    // gives 3 even under skip.
    int status;
    std::string err;                // standard error, exactly
    // A completed run logs the number of points written, not of lines read: EachReason has six
    // lines under its header, four are left out, and the count is 2. A stopped run logs -1.
    std::string log;                // out.LOG's lines
    std::string skipped;            // out.skipped.txt's lines
    // Matched with a line end after it, so each text must reach the end of its line in ogrinfo's
    // output: "= 125" does not pass for "= 1250".
    std::vector<std::string> shown; // lines ogrinfo -al -q shows
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages, where
// it would otherwise dump the struct's bytes.
void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << c.name;
}

const SkipCase kCases[] = {
    {"EachReason",
     "NAME\tEAST\tNORTH\nA\t1\t2\nB\t3\nC\tn/a\t4\nD\t1e999\t5\nE\t6\t7\t8\nF\t9\t10\n",
     kSkip,
     0,
     "4 lines were left out, as out.skipped.txt lists:\n"
     "Line 3 has 2 values where the header has 3.\n"
     "Line 4 has an X or a Y that is not a plain number.\n"
     "Line 5 has an X or a Y that is not a finite number.\n"
     "Line 6 has 4 values where the header has 3.\n",
     "Record Count: 2\n",
     "3\thas 2 values where the header has 3\tB\t3\n"
     "4\thas an X or a Y that is not a plain number\tC\tn/a\t4\n"
     "5\thas an X or a Y that is not a finite number\tD\t1e999\t5\n"
     "6\thas 4 values where the header has 3\tE\t6\t7\t8\n",
     {"POINT (1 2)", "POINT (9 10)"}},
    {"EmptyCoordinate",
     "NAME\tEAST\tNORTH\tN\nA\t1\t\t1\nB\t2\t3\t\n",
     With(kSkip, {"--empty-cells", "-i", "N"}),
     0,
     "1 line was left out, as out.skipped.txt lists:\nLine 2 has an empty X or Y.\n",
     "Record Count: 1\n",
     "2\thas an empty X or Y\tA\t1\t\t1\n",
     {"  N (Integer64) = (null)", "POINT (2 3)"}},
    // Other cells that are not plain numbers are stored as before, with
    // their note.
    {"AnAttributeThatIsNotAPlainNumberStays",
     "NAME\tEAST\tNORTH\tN\nA\t1\t2\t12-5\n",
     With(kSkip, {"-i", "N"}),
     0,
     "N: 1 cell was not a plain number; line 2, \"12-5\", was read as 125\n",
     "Record Count: 1\n",
     "",
     {"  N (Integer64) = 125", "POINT (1 2)"}},
    {"TheFirstTenAreNamed",
     "NAME\tEAST\tNORTH\n" +
         [] {
             std::string lines;
             for (int i = 0; i < 12; ++i) {
                 lines += "x\t1\n";
             }
             return lines;
         }() +
         "A\t1\t2\n",
     kSkip,
     0,
     [] {
         std::string err = "12 lines were left out, as out.skipped.txt lists:\n";
         // Ten lines are named, 2 to 11; the other two, 12 and 13, are only counted in "and 2
         // more."
         for (int line = 2; line < 12; ++line) {
             err += "Line " + std::to_string(line) + " has 2 values where the header has 3.\n";
         }
         return err + "and 2 more.\n";
     }(),
     "Record Count: 1\n",
     [] {
         std::string skipped;
         for (int line = 2; line < 14; ++line) {
             skipped += std::to_string(line) + "\thas 2 values where the header has 3\tx\t1\n";
         }
         return skipped;
     }(),
     {"POINT (1 2)"}},
    {"ARecordOfSeveralLinesIsListedByItsFirst",
     "NAME,EAST,NORTH\n\"two\nlines\",1\nA,1,2\n",
     With(kSkip, {"--separator", "comma"}),
     0,
     "1 line was left out, as out.skipped.txt lists:\nLine 2 has 2 values where the header has "
     "3.\n",
     "Record Count: 1\n",
     "2\thas 2 values where the header has 3\t\"two\n",
     {"POINT (1 2)"}},
    {"AQuoteThatNeverClosesStillStops",
     "NAME\tEAST\tNORTH\nA\t1\t2\nB\t3\nC\t\"4\t5\n",
     With(kSkip, {"--quotes"}),
     3,
     "Conversion stopped at line 4. See the LOG file.\n"
     "Line 4 opens a quoted cell that is never closed.\nout.LOG\n"
     "1 line was left out, as out.skipped.txt lists:\nLine 3 has 2 values where the header has "
     "3.\n",
     "Erorr Line: C\t\"4\t5\nRecord Count: -1\n",
     "3\thas 2 values where the header has 3\tB\t3\n",
     {"POINT (1 2)"}},
    {"NothingLeftOut",
     "NAME\tEAST\tNORTH\nA\t1\t2\n",
     kSkip,
     0,
     "",
     "Record Count: 1\n",
     "",
     {"POINT (1 2)"}},
    // The lines a found reading does not make whole.
    {"WithTheReadingFound",
     "NAME;EAST;NORTH\nA;1;2\nB;3;4\nC;5\n",
     With(kSkip, {"--separator", "auto"}),
     0,
     "The table was read as cells separated by semicolons, with quoted cells.\n"
     "1 line was left out, as out.skipped.txt lists:\nLine 4 has 2 values where the header has "
     "3.\n",
     "Record Count: 2\n",
     "4\thas 2 values where the header has 3\tC;5\n",
     {"POINT (3 4)"}},
};

// ConvertTest also serves plain TEST_F tests here, so the parameter is added through
// WithParamInterface instead of being part of that fixture.
class BadLinesTest : public ConvertTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(BadLinesTest, LeavesTheLinesOut) {
    const SkipCase& c = GetParam();
    Write("in.txt", c.table);
    const ProcessResult run = Run(With(c.options, {"in.txt", "out.shp"}));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ReadFile(Path("out.LOG")), LogText(c.log));
    EXPECT_EQ(ReadFile(Path("out.skipped.txt")), c.skipped.empty() ? "" : LogText(c.skipped));
    // The exact listing shows that a skipping run makes out.skipped.txt even when it leaves
    // nothing out, that a stopped run keeps its set, and that no other file stays behind.
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "out.shp", "out.shx", "out.dbf",
                                                "out.cpg", "out.LOG", "out.skipped.txt"}));
    // Placed after the checks of status, messages and files, so that these still count on a
    // machine without ogrinfo; GTEST_SKIP returns from the test at once.
    if (!HaveOgrInfo()) {
        GTEST_SKIP() << "ogrinfo (gdal-bin) or timeout (coreutils) is not installed";
    }
    const std::string info = OgrInfo({"-al", "-q"}, "out.shp");
    for (const std::string& line : c.shown) {
        EXPECT_NE(info.find(line + "\n"), std::string::npos) << line << " in:\n" << info;
    }
}

// The case's name becomes part of the test's name, so it must be unique in kCases and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cli, BadLinesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The list of the lines left out is one of the set's files: replaced with
// the set, and gone with it.
TEST_F(ConvertTest, TheListOfLinesLeftOutIsReplacedWithTheSet) {
    Write("old.txt", "NAME\tEAST\tNORTH\nA\t1\nB\t2\t3\n");
    Write("new.txt", "NAME\tEAST\tNORTH\nC\t4\t5\n");
    // An ASSERT, because the rest of the test is about replacing this first set.
    ASSERT_EQ(Run(With(kSkip, {"old.txt", "out.shp"})).status, 0);
    EXPECT_EQ(ReadFile(Path("out.skipped.txt")),
              LogText("2\thas 2 values where the header has 3\tA\t1\n"));
    const ProcessResult again = Run(With(kSkip, {"--overwrite", "new.txt", "out.shp"}));
    EXPECT_EQ(again.status, 0) << again.err;
    // new.txt has no bad line, so the entry for row A of old.txt must not survive in the list.
    EXPECT_EQ(ReadFile(Path("out.skipped.txt")), "");
    EXPECT_EQ(ReadFile(Path("out.LOG")), LogLine("Record Count: 1"));
    // A run that leaves nothing out replaces the set without a list: the
    // old one goes with the old set.
    const ProcessResult plain =
        Run({"--overwrite", "-x", "EAST", "-y", "NORTH", "new.txt", "out.shp"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(Listing(), (std::set<std::string>{"old.txt", "new.txt", "out.shp", "out.shx",
                                                "out.dbf", "out.cpg", "out.LOG"}));
}

TEST_F(ConvertTest, TheStopModeIsTodays) {
    Write("in.txt", "NAME\tEAST\tNORTH\nA\t1\t2\nB\t3\n");
    const ProcessResult run =
        Run({"--bad-lines", "stop", "-x", "EAST", "-y", "NORTH", "in.txt", "out.shp"});
    // With stop, the first short line ends the run with status 3, and the listing below has no
    // out.skipped.txt.
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "Conversion stopped at line 3. See the LOG file.\n"
                       "Line 3 has 2 values where the header has 3.\nout.LOG\n");
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "out.shp", "out.shx", "out.dbf",
                                                "out.cpg", "out.LOG"}));
}

TEST_F(ConvertTest, WrongBadLinesAreCommandLineErrors) {
    Write("in.txt", "NAME\tEAST\tNORTH\n");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bad-lines", "ignore", "in.txt", "out.shp"},
         "varnoke-convert: --bad-lines ignore: give stop or skip\n"},
        {{"--list", "--bad-lines", "skip", "in.txt"},
         "varnoke-convert: --list takes INPUT alone\n"},
    };
    for (const auto& [args, err] : cases) {
        const ProcessResult run = Run(args);
        EXPECT_EQ(run.status, 2);
        // The closing hint is the same for both refusals, so the table holds only the part that
        // differs.
        EXPECT_EQ(run.err, err + "Run with --help for more information.\n");
    }
    // A wrong command line is refused before an output file is made.
    EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
}

} // namespace
} // namespace varnoke::test
