// Runs over tables whose numbers a spreadsheet wrote in another language:
// each numeric column reads the decimal mark its values show over the whole
// table, and a coordinate no reader can place stops the run at its line.
#include <varnoke/engine.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ShapeSet.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

FieldList Fields() {
    return MakeFields({{"NAME", "S"}, {"EAST", "X"}, {"NORTH", "Y"}, {"DEPTH", "F"}, {"N", "I"}});
}

const std::string kHeader = "NAME\tEAST\tNORTH\tDEPTH\tN\n";

struct DecimalCase {
    const char* label;
    std::string lines; // after the header
    DecimalChoice choice;
    std::vector<Point> points;
    std::vector<std::string> depths; // as the table stores them, read back
    std::vector<std::string> counts;
    std::vector<MixedMarkColumn> mixed;
};

void PrintTo(const DecimalCase& c, std::ostream* os) {
    *os << c.label;
}

class DecimalRunTest : public TempDirTest, public ::testing::WithParamInterface<DecimalCase> {};

TEST_P(DecimalRunTest, StoresTheNumbersTheColumnsShow) {
    const DecimalCase& c = GetParam();
    RunOptions options;
    options.decimal = c.choice;
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = Write("in.txt", kHeader + c.lines),
                                            .fields = Fields(),
                                            .options = options},
                                           Recorder());
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_EQ(result.mixedColumns, c.mixed);
    const ShapeSet set = ReadShapeSet(Path("out"));
    EXPECT_EQ(set.points, c.points);
    EXPECT_EQ(ColumnValues(set, 1), c.depths);
    EXPECT_EQ(ColumnValues(set, 2), c.counts);
}

// With --keep-xy the X and Y are kept as Float columns, as a Float
// attribute is stored, holding the numbers the geometry has: read with the
// decimal mark the coordinates are read with.
TEST_P(DecimalRunTest, KeptCoordinatesHoldTheGeometrysNumbers) {
    const DecimalCase& c = GetParam();
    RunOptions options;
    options.decimal = c.choice;
    options.keepXY = true;
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = Write("in.txt", kHeader + c.lines),
                                            .fields = Fields(),
                                            .options = options},
                                           Recorder());
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    const ShapeSet set = ReadShapeSet(Path("out"));
    EXPECT_EQ(set.points, c.points);
    ASSERT_EQ(set.columns.size(), 5u);
    for (const std::size_t kept : {std::size_t{1}, std::size_t{2}}) {
        Column expected = set.columns[3]; // DEPTH, a Float attribute
        expected.name = kept == 1 ? "EAST" : "NORTH";
        EXPECT_EQ(set.columns[kept], expected);
        const std::vector<std::string> values = ColumnValues(set, kept);
        ASSERT_EQ(values.size(), c.points.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double point = kept == 1 ? c.points[i].x : c.points[i].y;
            EXPECT_NEAR(std::stod(values[i]), point, 1e-8 * std::max(1.0, std::abs(point)))
                << expected.name << " of line " << i + 2 << ": " << values[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DecimalRunTest,
    ::testing::Values(DecimalCase{"a Western export",
                                  "a\t-3.1875\t51.4816\t12.5\t1,234\n"
                                  "b\t1,234.5\t-0.5\t1,250\t3\n",
                                  DecimalChoice::ByColumn,
                                  {{-3.1875, 51.4816}, {1234.5, -0.5}},
                                  {"12.50000000", "1250.00000000"},
                                  {"1234", "3"},
                                  {}},
                      DecimalCase{"a German export",
                                  "a\t13,3777\t-46,6340\t12,5\t1.234\n"
                                  "b\t1.234,5\t0,125\t1,250\t12,9\n",
                                  DecimalChoice::ByColumn,
                                  {{13.3777, -46.634}, {1234.5, 0.125}},
                                  {"12.50000000", "1.25000000"},
                                  {"1234", "12"},
                                  {}},
                      DecimalCase{"a column with values of both kinds",
                                  "a\t1\t2\t12,5\t1\n"
                                  "b\t3\t4\t7.5\t2\n",
                                  DecimalChoice::ByColumn,
                                  {{1, 2}, {3, 4}},
                                  {"125.00000000", "7.50000000"},
                                  {"1", "2"},
                                  {{3, 2, 3}}},
                      DecimalCase{"values that cannot tell",
                                  "a\t1,250\t2\t1,250\t1,250\n",
                                  DecimalChoice::ByColumn,
                                  {{1250, 2}},
                                  {"1250.00000000"},
                                  {"1250"},
                                  {}},
                      DecimalCase{"values that cannot tell, with the decimal comma",
                                  "a\t1,250\t2\t1,250\t1,250\n",
                                  DecimalChoice::Comma,
                                  {{1.25, 2}},
                                  {"1.25000000"},
                                  {"1"},
                                  {}},
                      DecimalCase{"a German column, with the decimal point",
                                  "a\t13,5\t2\t12,5\t1\n",
                                  DecimalChoice::Point,
                                  {{135, 2}},
                                  {"125.00000000"},
                                  {"1"},
                                  {}},
                      DecimalCase{"exponents",
                                  "a\t1.5E-05\t2.3e+11\t-4E3\t1.23457E+15\n"
                                  "b\t1,5E-05\t0\t1e400\t1e18\n",
                                  DecimalChoice::ByColumn,
                                  {{0.000015, 2.3e11}, {0.00015, 0}}, // 15E-05: the comma dropped
                                  {"-4000.00000000", ""},
                                  {"1234570000000000", ""},
                                  {{1, 3, 2}}}));

TEST_F(TempDirTest, ALateValueDecidesTheColumnOverTheWholeTable) {
    // Far beyond the start the run decides from, a value shows the decimal
    // comma; the whole column is then read with it.
    std::string table = kHeader;
    const int lines = 100000; // 1.4 MB, beyond the start the run decides from
    for (int i = 0; i < lines; ++i) {
        table += "well\t" + std::to_string(i % 100) + "\t7\t1\t2\n";
    }
    table += "last\t12,5\t7\t1\t2\n";
    RunOptions options;
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = Write("in.txt", table),
                                            .fields = Fields(),
                                            .options = options},
                                           Recorder());
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    const ShapeSet set = ReadShapeSet(Path("out"));
    ASSERT_EQ(set.points.size(), static_cast<std::size_t>(lines + 1));
    EXPECT_EQ(set.points.back(), (Point{12.5, 7}));
    EXPECT_EQ(set.points[5], (Point{5, 7}));
    EXPECT_EQ(ReadLog(Path("out.LOG")), "Record Count: " + std::to_string(lines + 1) + "\n");
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "out.shp", "out.shx", "out.dbf",
                                                "out.cpg", "out.LOG"}));
}

TEST_F(TempDirTest, ALateValueAfterTheStoppingLineStillCounts) {
    std::string table = kHeader + "a\t1,500\t2\t3\t4\nshort\t1\n";
    for (int i = 0; i < 100000; ++i) {
        table += "well\t1\t7\t1\t2\n";
    }
    table += "late\t12,5\t7\t1\t2\n";
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = Write("in.txt", table),
                                            .fields = Fields(),
                                            .options = {}},
                                           Recorder());
    ASSERT_EQ(result.outcome, RunOutcome::Stopped);
    EXPECT_EQ(result.line, 3);
    EXPECT_TRUE(result.mixedColumns.empty());
    EXPECT_EQ(ReadShapeSet(Path("out")).points, (std::vector<Point>{{1.5, 2}}));
}

TEST_F(TempDirTest, ACoordinateNoReaderCanPlaceStopsTheRunAtItsLine) {
    const std::string huge(400, '9');
    const struct {
        const char* label;
        std::string line;
    } cases[] = {{"hundreds of digits", "b\t" + huge + "\t2\t3\t4"},
                 {"an exponent beyond a double", "b\t1\t-1e400\t3\t4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Empty();
        const RunResult result = RunConversion(
            {.output = Path("out.shp"),
             .input = Write("in.txt", kHeader + "a\t1\t2\t3\t4\n" + c.line + "\nc\t5\t6\t7\t8\n"),
             .fields = Fields(),
             .options = {}},
            Recorder());
        ASSERT_EQ(result.outcome, RunOutcome::Stopped);
        EXPECT_EQ(result.line, 3);
        EXPECT_EQ(ReadLog(Path("out.LOG")), "Erorr Line: " + c.line + "\nRecord Count: -1\n");
        const ShapeSet set = ReadShapeSet(Path("out"));
        EXPECT_EQ(set.points, (std::vector<Point>{{1, 2}}));
        EXPECT_EQ(set.records, 1);
    }
}

} // namespace
} // namespace varnoke::test
