// Runs over tables whose numbers a spreadsheet wrote in another language:
// the numeric columns read the decimal mark their values show over the
// whole table, every doubt is among the run's notes, and a coordinate no
// reader can place stops the run at its line.
#include <varnoke/engine.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ShapeSet.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

// Converts tables of differently written numbers and reads the resulting shape set back, so that
// the expected values are those stored on disk. DecimalRunTest sends each DecimalCase through two
// runs, without and with keepXY; the single tests cover degrees, blanks, late evidence and stops.
// These fields must follow kHeader column for column. X and Y go into the geometry and leave the
// attribute table, so there index 1 is DEPTH, 2 is LEVEL and 3 is N; with keepXY, EAST and NORTH
// take 1 and 2, and DEPTH moves to 3.
FieldList Fields() {
    return MakeFields(
        {{"NAME", "S"}, {"EAST", "X"}, {"NORTH", "Y"}, {"DEPTH", "F"}, {"LEVEL", "F"}, {"N", "I"}});
}

const std::string kHeader = "NAME\tEAST\tNORTH\tDEPTH\tLEVEL\tN\n";

// The vectors points, depths, levels and counts run in parallel, with one entry for each row of
// lines.
struct DecimalCase {
    const char* label;
    std::string lines; // after the header
    // ByTable lets the values decide. Comma and Point force one mark on the numeric columns: with
    // Comma "1,250" is 1.25 and "1.500" is 1500, with Point "13,5" loses its comma and is 135.
    // Neither forced case expects a note.
    DecimalChoice choice;
    std::vector<Point> points;
    // As the table stores them, read back.
    std::vector<std::string> depths;
    // Often the column that cannot decide for itself. In the German table each LEVEL has three
    // digits after its comma, which could be a thousands group, so it takes the comma that other
    // columns show, and "1,250" is 1.25. In the Western table the same text is 1250.
    std::vector<std::string> levels;
    // Read from an Integer column, where a fraction is cut off, not rounded: "12,9" in a table of
    // decimal commas is stored as 12 and noted. A thousands mark goes without a note, as in
    // "15.000", stored as 15000.
    std::vector<std::string> counts;
    std::vector<MixedMarkColumn> mixed;
    // Compared whole and in order. A note about the table as a whole, such as columns that
    // disagree, comes before the notes on single columns.
    std::vector<std::string> notes;
};

// The labels hold blanks and so cannot serve as test names. GoogleTest prints them through this
// function, which is how a failing case is recognised.
void PrintTo(const DecimalCase& c, std::ostream* os) {
    *os << c.label;
}

// The folder comes from TempDirTest and the table from the case, so both tests below run over the
// same list.
class DecimalRunTest : public TempDirTest, public ::testing::WithParamInterface<DecimalCase> {};

TEST_P(DecimalRunTest, StoresTheNumbersTheTableShowsAndNamesEveryDoubt) {
    const DecimalCase& c = GetParam();
    RunOptions options;
    options.decimal = c.choice;
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = Write("in.txt", kHeader + c.lines),
                                            .fields = Fields(),
                                            .options = options},
                                           Recorder());
    // An assertion, not an expectation: without a completed run the set read below would tell
    // nothing about the numbers.
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_EQ(result.mixedColumns, c.mixed);
    EXPECT_EQ(result.notes, c.notes);
    const ShapeSet set = ReadShapeSet(Path("out"));
    // The geometry is checked apart from the attributes, since X and Y have no column in this run.
    EXPECT_EQ(set.points, c.points);
    EXPECT_EQ(ColumnValues(set, 1), c.depths);
    EXPECT_EQ(ColumnValues(set, 2), c.levels);
    EXPECT_EQ(ColumnValues(set, 3), c.counts);
}

// With --keep-xy the X and Y are kept as Float columns, as a Float
// attribute is stored, holding the numbers the geometry has: read with the
// decimal mark the coordinates are read with.
TEST_P(DecimalRunTest, KeptCoordinatesHoldTheGeometrysNumbers) {
    // The same cases as in the test above, so a kept column is compared with points already
    // expected there.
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
    // NAME, EAST, NORTH, DEPTH, LEVEL and N. The loop below indexes up to column 3, so a wrong
    // size has to end the test here.
    ASSERT_EQ(set.columns.size(), 6u);
    for (const std::size_t kept : {std::size_t{1}, std::size_t{2}}) {
        // A copy of DEPTH under another name: apart from the name, whatever describes a column
        // must be the same for a kept coordinate as for a Float attribute.
        Column expected = set.columns[3]; // DEPTH, a Float attribute
        expected.name = kept == 1 ? "EAST" : "NORTH";
        EXPECT_EQ(set.columns[kept], expected);
        const std::vector<std::string> values = ColumnValues(set, kept);
        // The sizes must agree before the loop uses one index for both vectors.
        ASSERT_EQ(values.size(), c.points.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double point = kept == 1 ? c.points[i].x : c.points[i].y;
            // The column holds decimal text, for instance -3.18750000, so the number read back may
            // differ slightly from the point's double. The tolerance is 1e-8 up to a size of 1 and
            // grows with the number beyond that: for 2.3e11 it is 2300.
            EXPECT_NEAR(std::stod(values[i]), point, 1e-8 * std::max(1.0, std::abs(point)))
                << expected.name << " of line " << i + 2 << ": " << values[i];
        }
    }
}
// The shared start of the note in the two cases of a DEPTH column with both marks, up to the mark
// used for its undecided values. That mark comes from the rest of the table: with no other
// evidence "1,250" is read with the decimal point, as 1250; where EAST shows "1,5" it is read with
// the comma, as 1.25.
const char kBothMarks[] = "DEPTH: its values show the decimal comma (first on line 2) and the "
                          "decimal point (first on line 3); each such value was read with the "
                          "mark it shows, the others with ";

// A mark counts as evidence when it can only be decimal: "12,5" shows the comma because a
// thousands group has three digits, while "1,250" may be either. A column first follows its own
// evidence, then that of the other columns, and falls back to the decimal point. So in the table
// whose columns disagree, DEPTH reads "1,250" as 1.25 and LEVEL reads it as 1250. No name
// generator is given, so the tests are numbered and a new case is best added with a telling label.
INSTANTIATE_TEST_SUITE_P(
    Tables, DecimalRunTest,
    ::testing::Values(
        DecimalCase{"a Western export",
                    "a\t-3.1875\t51.4816\t12.5\t1,250\t1,234\n"
                    "b\t1,234.5\t-0.5\t7\t2\t3\n",
                    DecimalChoice::ByTable,
                    {{-3.1875, 51.4816}, {1234.5, -0.5}},
                    {"12.50000000", "7.00000000"},
                    {"1250.00000000", "2.00000000"},
                    {"1234", "3"},
                    {},
                    {}},
        // Depths to the centimetre beside levels to the millimetre, and a
        // count with thousands points: the table writes decimal commas.
        DecimalCase{"a German export",
                    "a\t13,3777\t-46,6340\t12,5\t1,250\t1.234\n"
                    "b\t1.234,5\t0,125\t7,25\t2,375\t15.000\n"
                    "c\t1\t2\t3\t12,125\t12,9\n",
                    DecimalChoice::ByTable,
                    {{13.3777, -46.634}, {1234.5, 0.125}, {1, 2}},
                    {"12.50000000", "7.25000000", "3.00000000"},
                    {"1.25000000", "2.37500000", "12.12500000"},
                    {"1234", "15000", "12"},
                    {},
                    {"N: 1 cell was not an integer; line 4, \"12,9\", was stored as 12"}},
        // Blanks, no-break spaces and narrow no-break spaces between groups.
        DecimalCase{"French and Swedish groups",
                    "a\t1\t2\t1 234,5\t12 345,25\t1 000\n"
                    "b\t1\t2\t2\xC2\xA0"
                    "500,5\t1\xE2\x80\xAF"
                    "000,25\t-12 345 678\n",
                    DecimalChoice::ByTable,
                    {{1, 2}, {1, 2}},
                    {"1234.50000000", "2500.50000000"},
                    {"12345.25000000", "1000.25000000"},
                    {"1000", "-12345678"},
                    {},
                    {}},
        DecimalCase{"a column of both marks",
                    "a\t1\t2\t12,5\t1\t1\n"
                    "b\t3\t4\t7.5\t2\t2\n"
                    "c\t5\t6\t1,250\t3\t3\n",
                    DecimalChoice::ByTable,
                    {{1, 2}, {3, 4}, {5, 6}},
                    {"12.50000000", "7.50000000", "1250.00000000"},
                    {"1.00000000", "2.00000000", "3.00000000"},
                    {"1", "2", "3"},
                    {{3, 2, 3}},
                    {std::string(kBothMarks) + "the decimal point"}},
        DecimalCase{"a column of both marks in a table of decimal commas",
                    "a\t1,5\t2\t12,5\t1\t1\n"
                    "b\t3\t4\t7.5\t2\t2\n"
                    "c\t5\t6\t1,250\t3\t3\n",
                    DecimalChoice::ByTable,
                    {{1.5, 2}, {3, 4}, {5, 6}},
                    {"12.50000000", "7.50000000", "1.25000000"},
                    {"1.00000000", "2.00000000", "3.00000000"},
                    {"1", "2", "3"},
                    {{3, 2, 3}},
                    {std::string(kBothMarks) + "the decimal comma"}},
        DecimalCase{"columns that disagree",
                    "a\t1\t2\t12,5\t1.5\t1.234\n"
                    "b\t1\t2\t1,250\t1,250\t1,234\n",
                    DecimalChoice::ByTable,
                    {{1, 2}, {1, 2}},
                    {"12.50000000", "1.25000000"},
                    {"1.50000000", "1250.00000000"},
                    {"1", "1234"},
                    {},
                    {"The columns do not agree on the decimal mark: the decimal comma in DEPTH "
                     "(line 2); the decimal point in LEVEL (line 2). Each of them was read with "
                     "its own mark, the other columns with the decimal point; varnoke-convert "
                     "--decimal-comma or --decimal-point reads every column with one.",
                     "N: 1 cell was not an integer; line 2, \"1.234\", was stored as 1"}},
        // No value shows a mark that can only be decimal: an Integer's lone
        // group is a thousands group, the others are named.
        DecimalCase{"values that cannot tell",
                    "a\t1,250\t2\t1,250\t1.500\t1.234\n"
                    "b\t1\t2\t3\t4\t1,000\n",
                    DecimalChoice::ByTable,
                    {{1250, 2}, {1, 2}},
                    {"1250.00000000", "3.00000000"},
                    {"1.50000000", "4.00000000"},
                    {"1234", "1000"},
                    {},
                    {"EAST: no value of it shows its decimal mark; line 2, \"1,250\", was read "
                     "with the decimal point, as 1250; varnoke-convert --decimal-comma reads it "
                     "as 1.25",
                     "DEPTH: no value of it shows its decimal mark; line 2, \"1,250\", was read "
                     "with the decimal point, as 1250; varnoke-convert --decimal-comma reads it "
                     "as 1.25",
                     "LEVEL: no value of it shows its decimal mark; line 2, \"1.500\", was read "
                     "with the decimal point, as 1.5; varnoke-convert --decimal-comma reads it "
                     "as 1500"}},
        // A String column's values are no numbers: its commas decide
        // nothing.
        DecimalCase{"a text column of decimal commas",
                    "12,5\t1\t2\t3\t1,250\t1\n"
                    "7,25\t1\t2\t3\t2\t2\n",
                    DecimalChoice::ByTable,
                    {{1, 2}, {1, 2}},
                    {"3.00000000", "3.00000000"},
                    {"1250.00000000", "2.00000000"},
                    {"1", "2"},
                    {},
                    {"LEVEL: no value of it shows its decimal mark; line 2, \"1,250\", was read "
                     "with the decimal point, as 1250; varnoke-convert --decimal-comma reads it "
                     "as 1.25"}},
        DecimalCase{"values that cannot tell, with the decimal comma",
                    "a\t1,250\t2\t1,250\t1.500\t1.234\n",
                    DecimalChoice::Comma,
                    {{1.25, 2}},
                    {"1.25000000"},
                    {"1500.00000000"},
                    {"1234"},
                    {},
                    {}},
        DecimalCase{"a German column, with the decimal point",
                    "a\t13,5\t2\t12,5\t7.5\t1\n",
                    DecimalChoice::Point,
                    {{135, 2}},
                    {"125.00000000"},
                    {"7.50000000"},
                    {"1"},
                    {},
                    {}},
        DecimalCase{"exponents",
                    "a\t1.5E-05\t2.3e+11\t-4E3\t1\t1.23457E+15\n"
                    "b\t1,5E-05\t0\t1e400\t1\t1e18\n",
                    DecimalChoice::ByTable,
                    {{0.000015, 2.3e11}, {0.000015, 0}},
                    {"-4000.00000000", ""},
                    {"1.00000000", "1.00000000"},
                    {"1234570000000000", ""},
                    {{1, 3, 2}},
                    {"EAST: its values show the decimal comma (first on line 3) and the decimal "
                     "point (first on line 2); each such value was read with the mark it shows, "
                     "the others with the decimal point"}}));

// A number as the run's notes write it.
std::string Shortest(double value) {
    // The shortest text that reads back as the same double takes far fewer than 64 characters, so
    // the conversion cannot run out of room.
    char text[64];
    // std::to_chars writes no terminating null, so the string is built from the start and the end
    // pointer it returns.
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The caller puts the sign before the whole sum. With zero degrees a sign on the first argument
// would be lost: 0 degrees 7 minutes 39 seconds west is -(0 + 7/60 + 39/3600) = -0.1275, whereas
// -0 + 7/60 + 39/3600 is positive. The parameters are doubles, so the divisions keep their
// fractions.
double Degrees(double degrees, double minutes, double seconds) {
    return degrees + minutes / 60 + seconds / 3600;
}

TEST_F(TempDirTest, CoordinatesInDegreesMinutesAndSecondsAreDecimalDegrees) {
    // Decimals in the table's mark; a hemisphere of the other axis, or more
    // than 90 degrees of latitude, is not read so.
    const std::string table = kHeader + "a\t0\xC2\xB0"
                                        "7'39\"W\t51\xC2\xB0"
                                        "28'40\"N\t12,5\t1\t1\n"
                                        "b\t151\xC2\xB0"
                                        "12'33,5\"E\t33\xC2\xB0"
                                        "51'54,2\"S\t1\t1\t1\n"
                                        "c\tE 13\xC2\xB0"
                                        "24'\tN 52\xC2\xB0"
                                        "31'\t1\t1\t1\n"
                                        "d\tW 3,5\xC2\xB0\t91\xC2\xB0N\t1\t1\t1\n"
                                        "e\t5\t51\xC2\xB0"
                                        "28'40\"E\t1\t1\t1\n";
    RunOptions options;
    // Puts EAST into the stored table as column 1, which is read further down to compare the kept
    // copy with the geometry.
    options.keepXY = true;
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = Write("in.txt", table),
                                            .fields = Fields(),
                                            .options = options},
                                           Recorder());
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    const ShapeSet set = ReadShapeSet(Path("out"));
    // West and south are negative, and the hemisphere letter may stand before or after the number.
    // In the last two rows NORTH is not taken as degrees: 91 is beyond 90 and stays 91, and the E
    // belongs to the other axis, so the digits 51, 28 and 40 run together as 512840.
    EXPECT_EQ(set.points, (std::vector<Point>{{-Degrees(0, 7, 39), Degrees(51, 28, 40)},
                                              {Degrees(151, 12, 33.5), -Degrees(33, 51, 54.2)},
                                              {Degrees(13, 24, 0), Degrees(52, 31, 0)},
                                              {-3.5, 91},
                                              {5, 512840}}));
    // The kept copy stores the degrees read.
    EXPECT_EQ(ColumnValues(set, 1)[0], "-0.12750000");
    EXPECT_EQ(result.notes,
              (std::vector<std::string>{
                  "EAST: 4 cells were read as degrees, minutes and seconds; line 2, \"0\xC2\xB0"
                  "7'39\"W\", as " +
                      Shortest(-Degrees(0, 7, 39)),
                  "NORTH: 2 cells were not plain numbers; line 5, \"91\xC2\xB0N\", was read as 91",
                  "NORTH: 3 cells were read as degrees, minutes and seconds; line 2, \"51\xC2\xB0"
                  "28'40\"N\", as " +
                      Shortest(Degrees(51, 28, 40))}));
}

// Only X and Y are read as degrees: a Float or Integer attribute written so
// keeps its digits, and the note counts it.
TEST_F(TempDirTest, DegreesInAnAttributeKeepTheirDigits) {
    // The literals are broken after \xB0 because a hex escape takes in the hex digits that follow
    // it; joined, "\xB0" and "28" would be one escape.
    const RunResult result =
        RunConversion({.output = Path("out.shp"),
                       .input = Write("in.txt", kHeader + "a\t1\t2\t51\xC2\xB0"
                                                          "28'40\"N\t3\t4\xC2\xB0"
                                                          "5'\n"),
                       .fields = Fields(),
                       .options = {}},
                      Recorder());
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    const ShapeSet set = ReadShapeSet(Path("out"));
    // DEPTH is column 1 here because X and Y are not kept. The marks and the N are dropped and the
    // digits 51, 28 and 40 joined, with no conversion to 51.4777... degrees.
    EXPECT_EQ(ColumnValues(set, 1), (std::vector<std::string>{"512840.00000000"}));
    // The Integer column does likewise: 4 degrees 5 minutes becomes 45.
    EXPECT_EQ(ColumnValues(set, 3), (std::vector<std::string>{"45"}));
    EXPECT_EQ(result.notes,
              (std::vector<std::string>{"DEPTH: 1 cell was not a plain number; line 2, \"51\xC2\xB0"
                                        "28'40\"N\", was read as 512840",
                                        "N: 1 cell was not a plain number; line 2, \"4\xC2\xB0"
                                        "5'\", was read as 45"}));
}

// Blanks are dropped in both cells, but "1 234.5" has a group of three digits after its blank and
// counts as a plain number, while "1 5 30.6" does not and is noted. That is why the expected notes
// name EAST and leave DEPTH out.
TEST_F(TempDirTest, BlanksOnlyGroupThousands) {
    // Degrees, minutes and seconds written with blanks are no number.
    const RunResult result =
        RunConversion({.output = Path("out.shp"),
                       .input = Write("in.txt", kHeader + "a\t1 5 30.6\t2\t1 234.5\t3\t4\n"),
                       .fields = Fields(),
                       .options = {}},
                      Recorder());
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    const ShapeSet set = ReadShapeSet(Path("out"));
    EXPECT_EQ(set.points, (std::vector<Point>{{1530.6, 2}}));
    EXPECT_EQ(ColumnValues(set, 1), (std::vector<std::string>{"1234.50000000"}));
    EXPECT_EQ(result.notes, (std::vector<std::string>{"EAST: 1 cell was not a plain number; line "
                                                      "2, \"1 5 30.6\", was read as 1530.6"}));
}

TEST_F(TempDirTest, ALateValueDecidesTheColumnOverTheWholeTable) {
    // Far beyond the start the run decides from, a value shows the decimal
    // comma; the whole column is then read with it.
    std::string table = kHeader;
    const int lines = 100000; // 1.4 MB, beyond the start the run decides from
    for (int i = 0; i < lines; ++i) {
        // Whole numbers from 0 to 99, so no row before the last says anything about the decimal
        // mark.
        table += "well\t" + std::to_string(i % 100) + "\t7\t1\t1\t2\n";
    }
    // The one value with a mark, on the last line. Read with the decimal point it would be 125.
    table += "last\t12,5\t7\t1\t1\t2\n";
    RunOptions options;
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = Write("in.txt", table),
                                            .fields = Fields(),
                                            .options = options},
                                           Recorder());
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    const ShapeSet set = ReadShapeSet(Path("out"));
    // One point for each row, so none is lost or stored twice however late the mark is settled.
    // The size is also needed before back() and [5] are used.
    ASSERT_EQ(set.points.size(), static_cast<std::size_t>(lines + 1));
    EXPECT_EQ(set.points.back(), (Point{12.5, 7}));
    // Row i has the X i % 100, so this shows an early row still in its place.
    EXPECT_EQ(set.points[5], (Point{5, 7}));
    // The whole log is compared, so a completed run writes its record count and nothing more.
    EXPECT_EQ(ReadLog(Path("out.LOG")), "Record Count: " + std::to_string(lines + 1) + "\n");
    // The listing must match exactly: a working file left in the folder would fail the test.
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "out.shp", "out.shx", "out.dbf",
                                                "out.cpg", "out.LOG"}));
}

TEST_F(TempDirTest, ALateValueAfterTheStoppingLineStillCounts) {
    std::string table = kHeader + "a\t1,500\t2\t3\t3\t4\nshort\t1\n";
    for (int i = 0; i < 100000; ++i) {
        table += "well\t1\t7\t1\t1\t2\n";
    }
    // Stands far behind the stopping line and still settles EAST on the decimal comma.
    table += "late\t12,5\t7\t1\t1\t2\n";
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = Write("in.txt", table),
                                            .fields = Fields(),
                                            .options = {}},
                                           Recorder());
    ASSERT_EQ(result.outcome, RunOutcome::Stopped);
    EXPECT_EQ(result.line, 3);
    // EAST shows one mark only, the comma, so it is not a mixed column even though its evidence
    // lies beyond the stop.
    EXPECT_TRUE(result.mixedColumns.empty());
    EXPECT_EQ(ReadShapeSet(Path("out")).points, (std::vector<Point>{{1.5, 2}}));
}

// The limit is for coordinates: the case of exponents above has 1e400 in DEPTH and completes,
// while here such a number in EAST or NORTH ends the run.
TEST_F(TempDirTest, ACoordinateNoReaderCanPlaceStopsTheRunAtItsLine) {
    // Four hundred nines are about 1e400, and a double ends near 1.8e308.
    const std::string huge(400, '9');
    const struct {
        const char* label;
        // Kept without its line break, because the same text goes into the table and into the
        // expected log.
        std::string line;
    } cases[] = {{"hundreds of digits", "b\t" + huge + "\t2\t3\t3\t4"},
                 {"an exponent beyond a double", "b\t1\t-1e400\t3\t3\t4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The second case needs a folder without the first one's files, since a run whose output
        // set already exists is refused and would not reach the coordinate.
        Empty();
        const RunResult result =
            RunConversion({.output = Path("out.shp"),
                           .input = Write("in.txt", kHeader + "a\t1\t2\t3\t3\t4\n" + c.line +
                                                        "\nc\t5\t6\t7\t7\t8\n"),
                           .fields = Fields(),
                           .options = {}},
                          Recorder());
        ASSERT_EQ(result.outcome, RunOutcome::Stopped);
        EXPECT_EQ(result.line, 3);
        // The count is -1 although a record was stored: the log of a stopped run does not say how
        // many rows came through.
        EXPECT_EQ(ReadLog(Path("out.LOG")), "Erorr Line: " + c.line + "\nRecord Count: -1\n");
        const ShapeSet set = ReadShapeSet(Path("out"));
        EXPECT_EQ(set.points, (std::vector<Point>{{1, 2}}));
        // Row a before the stop is in the set; the bad row and row c after it are not.
        EXPECT_EQ(set.records, 1);
    }
}

} // namespace
} // namespace varnoke::test
