// varnoke-convert and the numbers of spreadsheets in other languages: a
// German export read back through GDAL, the two options that decide for a
// table, and the note on a column whose values show both decimal marks.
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

class NumbersOptionTest : public ConvertTest {};

TEST_F(NumbersOptionTest, AGermanExportHasTheCoordinatesItShows) {
    if (!test::HaveOgrInfo()) {
        GTEST_SKIP() << "ogrinfo (gdal-bin) or timeout (coreutils) is not installed";
    }
    Write("de.txt", kGerman);
    const ProcessResult run =
        Run({"-x", "Rechtswert", "-y", "Hochwert", "-f", "Tiefe", "de.txt", "de.shp"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const test::OgrInfoRun read =
        test::RunOgrInfo({"-al", "-q"}, Path("de.shp"), root + "/io/ogrinfo");
    ASSERT_TRUE(read.ok) << read.output;
    const std::string& info = read.output;
    for (const char* text : {"POINT (13.3777 52.5163)", "POINT (-3.7038 -46.634)",
                             "Tiefe (Real) = 1234.50000000", "Tiefe (Real) = 12.50000000"}) {
        EXPECT_NE(info.find(text), std::string::npos) << text << " in:\n" << info;
    }
}

struct OptionCase {
    const char* name;
    std::vector<std::string> options;
    std::string depth; // what the table stores for 1,250
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

class DecimalOptionTest : public ConvertTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(DecimalOptionTest, DecidesForValuesThatCannotTell) {
    const OptionCase& c = GetParam();
    Write("in.txt", "NAME\tDEPTH\nA\t1,250\n");
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-f", "DEPTH", "in.txt", "out.shp"});
    ASSERT_EQ(Run(args).status, 0);
    const std::string dbf = ReadFile(Path("out.dbf"));
    EXPECT_NE(dbf.find(c.depth), std::string::npos) << dbf;
}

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
    EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
}

TEST_F(NumbersOptionTest, AColumnWithBothMarksIsNamedAlsoWhenQuiet) {
    Write("in.txt", "NAME\tEAST\tDEPTH\nA\t1\t12,5\nB\t2\t7.25\nC\t3\t0,5\n");
    const std::string note =
        "No column is marked Y Coord: every point's Y is 0.\n"
        "DEPTH: its values show the decimal comma (first on line 2) and the decimal point (first "
        "on line 3); each such value was read with the mark it shows, the others with the "
        "decimal point\n";
    const ProcessResult run = Run({"-x", "EAST", "-f", "DEPTH", "in.txt", "out.shp"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, note);
    const ProcessResult quiet = Run({"-q", "-x", "EAST", "-f", "DEPTH", "in.txt", "quiet.shp"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, note);
    const std::string dbf = ReadFile(Path("out.dbf"));
    for (const char* value : {"       12.50000000", "        7.25000000", "        0.50000000"}) {
        EXPECT_NE(dbf.find(value), std::string::npos) << value;
    }
}

} // namespace
} // namespace varnoke::test
