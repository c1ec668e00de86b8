// varnoke-convert and the numbers of spreadsheets in other languages: a
// German export read back through GDAL, the two options that decide for a
// table, what the table's own values decide, and the notes on every doubt.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConvertProcess.h"
#include "OgrInfo.h"

namespace varnoke::test {
namespace {

// As a German spreadsheet writes it: decimal commas, points grouping
// thousands, CR LF line ends.
const char kGerman[] = "Name\tRechtswert\tHochwert\tTiefe\r\n"
                       "Brunnen 1\t13,3777\t52,5163\t1.234,5\r\n"
                       "Brunnen 2\t-3,7038\t-46,634\t12,5\r\n";

// Adds nothing to ConvertTest; it gives the tests about single tables a suite name of their own,
// while the two parameterized fixtures below derive from ConvertTest directly.
class NumbersOptionTest : public ConvertTest {};

// No option names a decimal mark here, so the values have to settle it. Taken alone, "-46,634"
// could be a grouped whole number, since three digits follow its comma; "52,5163" in the same
// column, with four, can only be a decimal.
TEST_F(NumbersOptionTest, AGermanExportHasTheCoordinatesItShows) {
    // The shapefile is read back by an outside program, so a machine without it skips the test
    // rather than failing it.
    if (!test::HaveOgrInfo()) {
        GTEST_SKIP() << "ogrinfo (gdal-bin) or timeout (coreutils) is not installed";
    }
    Write("de.txt", kGerman);
    const ProcessResult run =
        Run({"-x", "Rechtswert", "-y", "Hochwert", "-f", "Tiefe", "de.txt", "de.shp"});
    // An assertion that ends the test: after a failed run there may be no de.shp, and the ogrinfo
    // output would only hide the real error.
    ASSERT_EQ(run.status, 0) << run.err;
    // Every column that is read as numbers shows the decimal comma at least once, so there is no
    // doubt to report and standard error must stay empty.
    EXPECT_EQ(run.err, "");
    const test::OgrInfoRun read =
        test::RunOgrInfo({"-al", "-q"}, Path("de.shp"), root + "/io/ogrinfo");
    ASSERT_TRUE(read.ok) << read.output;
    const std::string& info = read.output;
    // The two kinds of text follow ogrinfo's output: a point without trailing zeros, a Real field
    // with its eight decimals. "1.234,5" must lose its grouping point and come out as 1234.5, not
    // 1.2345.
    for (const char* text : {"POINT (13.3777 52.5163)", "POINT (-3.7038 -46.634)",
                             "Tiefe (Real) = 1234.50000000", "Tiefe (Real) = 12.50000000"}) {
        EXPECT_NE(info.find(text), std::string::npos) << text << " in:\n" << info;
    }
}

// One way of running the same one-cell table. "1,250" has exactly three digits after its comma, so
// it can mean 1250 or 1.25, and only the options differ between cases.
struct OptionCase {
    const char* name;
    std::vector<std::string> options;
    // The leading blanks are part of what is searched for: they prove that no digit or sign stands
    // before the number, so a stored 11.25 could not pass for 1.25.
    std::string depth; // what the table stores for 1,250
};

// GoogleTest finds this overload through the type's namespace and shows the case by name; without
// it a failure would print the struct's raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface only adds GetParam. TestWithParam would bring in a second ::testing::Test
// base beside the one ConvertTest already has.
class DecimalOptionTest : public ConvertTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(DecimalOptionTest, DecidesForValuesThatCannotTell) {
    const OptionCase& c = GetParam();
    // DEPTH has this one value, so no other cell can show which mark the column uses.
    Write("in.txt", "NAME\tDEPTH\nA\t1,250\n");
    // A copy, because the case is const; the options go first and the two file names last.
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-f", "DEPTH", "in.txt", "out.shp"});
    ASSERT_EQ(Run(args).status, 0);
    const std::string dbf = ReadFile(Path("out.dbf"));
    EXPECT_NE(dbf.find(c.depth), std::string::npos) << dbf;
}

// ByTable and DecimalPoint expect the same 1250: with no evidence and no option, the decimal point
// is assumed. The case names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cli, DecimalOptionTest,
    ::testing::Values(OptionCase{"ByTable", {}, "   1250.00000000"},
                      OptionCase{"DecimalComma", {"--decimal-comma"}, "      1.25000000"},
                      OptionCase{"DecimalPoint", {"--decimal-point"}, "   1250.00000000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NumbersOptionTest, BothOptionsAreAUsageError) {
    Write("in.txt", "NAME\tDEPTH\nA\t1,250\n");
    const ProcessResult run = Run({"--decimal-comma", "--decimal-point", "in.txt", "out.shp"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "varnoke-convert: --decimal-comma and --decimal-point exclude each other\n"
                       "Run with --help for more information.\n");
    // The refusal comes before anything is written: neither a part of the set nor a log appears
    // beside the input.
    EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
}

TEST_F(NumbersOptionTest, AColumnWithBothMarksIsNamedAlsoWhenQuiet) {
    Write("in.txt", "NAME\tEAST\tDEPTH\nA\t1\t12,5\nB\t2\t7.25\nC\t3\t0,5\n");
    // The first sentence is there because the runs pass -x but no -y.
    const std::string note =
        "No column is marked Y Coord: every point's Y is 0.\n"
        "DEPTH: its values show the decimal comma (first on line 2) and the decimal point (first "
        "on line 3); each such value was read with the mark it shows, the others with the "
        "decimal point\n";
    const ProcessResult run = Run({"-x", "EAST", "-f", "DEPTH", "in.txt", "out.shp"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, note);
    // The same table under another output name, so the first set is not in the way. Comparing with
    // the same text shows that -q holds back neither note.
    const ProcessResult quiet = Run({"-q", "-x", "EAST", "-f", "DEPTH", "in.txt", "quiet.shp"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, note);
    const std::string dbf = ReadFile(Path("out.dbf"));
    // Each text fills the whole 18-byte field, blanks included. 12,5 and 0,5 are read with the
    // comma and 7.25 with the point, all within one column.
    for (const char* value : {"       12.50000000", "        7.25000000", "        0.50000000"}) {
        EXPECT_NE(dbf.find(value), std::string::npos) << value;
    }
}

// A Float's or an Integer's 18 bytes in the .dbf.
std::string Stored(const std::string& text) {
    // Numbers stand at the right of their field: "1234" gets 14 blanks before it. The text must
    // not be longer than 18 characters, or the unsigned subtraction wraps and the string
    // constructor throws.
    return std::string(18 - text.size(), ' ') + text;
}

struct TableCase {
    const char* name;
    // The file's raw bytes, in the code page that --encoding names. Literals are split after an
    // escape such as \xB0 where a digit or a letter from A to F follows, because the compiler
    // would otherwise take that character into the escape.
    std::string table;
    // Cases that look for X or Y values in the .dbf pass --keep-xy, which keeps those columns in
    // the table.
    std::vector<std::string> options;
    std::vector<std::string> stored; // each found in the .dbf
    // The whole of standard error, compared for equality, so an empty string demands that the run
    // reports no doubt. Cells are quoted in UTF-8 whatever the input's code page: the byte B0 of
    // CP1252 comes back as C2 B0.
    std::string err;
};

void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

class NumbersTableTest : public ConvertTest, public ::testing::WithParamInterface<TableCase> {};

// Tests how evidence spreads. In LevelsBesideDepths, "1,250" alone is open, but 12,5 in DEPTH
// shows the comma, so LEVEL stores 1.25. In ColumnsThatDisagree each column follows its own
// evidence: "1,250" is 1.25 in A, beside 1,5, and 1250 in B, beside 2.5.
TEST_P(NumbersTableTest, StoresWhatTheTableWritesAndSaysWhatItDoubts) {
    const TableCase& c = GetParam();
    Write("in.txt", c.table);
    std::vector<std::string> args = c.options;
    // Every case runs with -q, so the notes expected below are those that quiet mode still prints.
    args.insert(args.end(), {"-q", "in.txt", "out.shp"});
    const ProcessResult run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.err);
    const std::string dbf = ReadFile(Path("out.dbf"));
    // The search covers the whole .dbf, so it proves that a value is stored, not in which record
    // or column.
    for (const std::string& value : c.stored) {
        EXPECT_NE(dbf.find(value), std::string::npos) << "\"" << value << "\" in " << dbf;
    }
}

// Degrees add up as degrees + minutes/60 + seconds/3600, negative for W and S: 0°7'39"W is
// -(0.116667 + 0.010833) = -0.1275. An integer column cuts the fraction off, so 12.9 becomes 12,
// not 13. Blanks are dropped as grouping, which turns "1 5 30.6" into 1530.6 rather than an angle,
// and the note says so.
INSTANTIATE_TEST_SUITE_P(
    Cli, NumbersTableTest,
    ::testing::Values(
        // Water levels to the millimetre beside depths with a decimal comma.
        TableCase{"LevelsBesideDepths",
                  "NAME\tX\tY\tDEPTH\tLEVEL\n"
                  "a\t1\t2\t12,5\t1,250\nb\t1\t2\t7,25\t2,375\nc\t1\t2\t3\t12,125\n",
                  {"-x", "X", "-y", "Y", "-f", "DEPTH", "-f", "LEVEL"},
                  {Stored("1.25000000"), Stored("2.37500000"), Stored("12.12500000"),
                   Stored("7.25000000")},
                  ""},
        TableCase{"ACountWithThousandsPoints",
                  "NAME\tX\tY\tDEPTH\tCOUNT\n"
                  "a\t1\t2\t12,5\t1.234\nb\t1\t2\t7,25\t15.000\n",
                  {"-x", "X", "-y", "Y", "-f", "DEPTH", "-i", "COUNT"},
                  {Stored("1234"), Stored("15000")},
                  ""},
        TableCase{"FrenchAndSwedishGroups",
                  "NAME\tX\tY\tV\na\t1\t2\t1 234,5\nb\t1\t2\t12 345,25\n",
                  {"-x", "X", "-y", "Y", "-f", "V"},
                  {Stored("1234.50000000"), Stored("12345.25000000")},
                  ""},
        TableCase{"AnEnglishCountHasNoNote",
                  "NAME\tX\tY\tN\na\t1\t2\t1,000\nb\t1.5\t2\t12\n",
                  {"-x", "X", "-y", "Y", "-i", "N"},
                  {Stored("1000"), Stored("12")},
                  ""},
        TableCase{"ALevelThatCouldBeEither",
                  "NAME\tX\tY\tLEVEL\na\t1\t2\t1,250\n",
                  {"-x", "X", "-y", "Y", "-f", "LEVEL"},
                  {Stored("1250.00000000")},
                  "LEVEL: no value of it shows its decimal mark; line 2, \"1,250\", was read "
                  "with the decimal point, as 1250; varnoke-convert --decimal-comma reads it as "
                  "1.25\n"},
        TableCase{"ColumnsThatDisagree",
                  "NAME\tX\tY\tA\tB\na\t1\t2\t1,5\t2.5\nb\t1\t2\t1,250\t1,250\n",
                  {"-x", "X", "-y", "Y", "-f", "A", "-f", "B"},
                  {Stored("1.25000000"), Stored("1250.00000000")},
                  "The columns do not agree on the decimal mark: the decimal comma in A (line "
                  "2); the decimal point in B (line 2). Each of them was read with its own mark, "
                  "the other columns with the decimal point; varnoke-convert --decimal-comma or "
                  "--decimal-point reads every column with one.\n"},
        TableCase{"AnIntegerCellThatIsNot",
                  "NAME\tX\tY\tN\na\t1.5\t2\t12.9\n",
                  {"-x", "X", "-y", "Y", "-i", "N"},
                  {Stored("12")},
                  "N: 1 cell was not an integer; line 2, \"12.9\", was stored as 12\n"},
        TableCase{"DegreesMinutesAndSeconds",
                  "NAME\tX\tY\na\t0\xC2\xB0"
                  "7'39\"W\t51\xC2\xB0"
                  "28'40\"N\n",
                  {"-x", "X", "-y", "Y", "--keep-xy"},
                  {Stored("-0.12750000"), Stored("51.47777778")},
                  "X: 1 cell was read as degrees, minutes and seconds; line 2, \"0\xC2\xB0"
                  "7'39\"W\", as -0.1275\n"
                  "Y: 1 cell was read as degrees, minutes and seconds; line 2, \"51\xC2\xB0"
                  "28'40\"N\", as 51.47777777777778\n"},
        // The no-break space and the degree sign as a code page writes them.
        TableCase{"ACodePagesOwnSymbols",
                  "NAME\tX\tY\tV\na\t13\xB0"
                  "24'E\t52\xB0"
                  "31'N\t1\xA0"
                  "234,5\n",
                  {"--encoding", "CP1252", "-x", "X", "-y", "Y", "-f", "V", "--keep-xy"},
                  {Stored("1234.50000000"), Stored("13.40000000"), Stored("52.51666667")},
                  "X: 1 cell was read as degrees, minutes and seconds; line 2, \"13\xC2\xB0"
                  "24'E\", as 13.4\n"
                  "Y: 1 cell was read as degrees, minutes and seconds; line 2, \"52\xC2\xB0"
                  "31'N\", as 52.516666666666666\n"},
        // The degree sign and the primes in the two-byte pages' own bytes.
        TableCase{"TheDegreesOfCodePage949",
                  "NAME\tX\tY\na\t127\xA1\xC6"
                  "0'E\t37\xA1\xC6"
                  "33\xA1\xC7"
                  "59\xA1\xC8N\n",
                  {"--encoding", "CP949", "-x", "X", "-y", "Y", "--keep-xy"},
                  {Stored("127.00000000"), Stored("37.56638889")},
                  "X: 1 cell was read as degrees, minutes and seconds; line 2, \"127\xC2\xB0"
                  "0'E\", as 127\n"
                  "Y: 1 cell was read as degrees, minutes and seconds; line 2, \"37\xC2\xB0"
                  "33\xE2\x80\xB2"
                  "59\xE2\x80\xB3N\", as 37.56638888888889\n"},
        TableCase{"TheDegreesOfCodePage932",
                  "NAME\tX\tY\na\t139\x81\x8B"
                  "45\x81\x8C"
                  "E\t35\x81\x8B"
                  "41\x81\x8C"
                  "24\x81\x8DN\n",
                  {"--encoding", "CP932", "-x", "X", "-y", "Y", "--keep-xy"},
                  {Stored("139.75000000"), Stored("35.69000000")},
                  "X: 1 cell was read as degrees, minutes and seconds; line 2, \"139\xC2\xB0"
                  "45\xE2\x80\xB2"
                  "E\", as 139.75\n"
                  "Y: 1 cell was read as degrees, minutes and seconds; line 2, \"35\xC2\xB0"
                  "41\xE2\x80\xB2"
                  "24\xE2\x80\xB3N\", as 35.69\n"},
        TableCase{"TheDegreesOfCodePage936",
                  "NAME\tX\tY\na\tE116\xA1\xE3"
                  "23'\tN39\xA1\xE3"
                  "54'\n",
                  {"--encoding", "CP936", "-x", "X", "-y", "Y", "--keep-xy"},
                  {Stored("116.38333333"), Stored("39.90000000")},
                  "X: 1 cell was read as degrees, minutes and seconds; line 2, \"E116\xC2\xB0"
                  "23'\", as 116.38333333333334\n"
                  "Y: 1 cell was read as degrees, minutes and seconds; line 2, \"N39\xC2\xB0"
                  "54'\", as 39.9\n"},
        // Seconds with the decimal comma the table writes, and 1250's
        // degree sign and no-break space.
        TableCase{"TheDegreesOfCodePage1250WithDecimalCommas",
                  "NAME\tX\tY\tV\na\t21\xB0"
                  "0'33,5\"E\t52\xB0"
                  "13'S\t1\xA0"
                  "234,5\n",
                  {"--encoding", "CP1250", "-x", "X", "-y", "Y", "-f", "V", "--keep-xy"},
                  {Stored("21.00930556"), Stored("-52.21666667"), Stored("1234.50000000")},
                  "X: 1 cell was read as degrees, minutes and seconds; line 2, \"21\xC2\xB0"
                  "0'33,5\"E\", as 21.009305555555557\n"
                  "Y: 1 cell was read as degrees, minutes and seconds; line 2, \"52\xC2\xB0"
                  "13'S\", as -52.21666666666667\n"},
        TableCase{"DegreesWithBlanksAreNoNumber",
                  "NAME\tX\tY\na\t1 5 30.6\t2\n",
                  {"-x", "X", "-y", "Y", "--keep-xy"},
                  {Stored("1530.60000000")},
                  "X: 1 cell was not a plain number; line 2, \"1 5 30.6\", was read as 1530.6\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varnoke::test
