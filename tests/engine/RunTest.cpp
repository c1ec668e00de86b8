/*
 * Runs RunConversion from end to end on small tab-separated tables and checks what it leaves on
 * disk: the points, the attribute table, the index, the code page file and the log. A test builds
 * a table and a field list, converts them inside a temporary folder and reads the set back through
 * ReadShapeSet or as raw bytes. User messages gather in the fixture's `messages`, so a test that
 * runs more than once has to clear them before it compares them again. Completed, stopped,
 * cancelled and refused runs are told apart by the outcome, the record count and the files that
 * remain. The rules for stored column names are also tested directly through StoredColumnNames,
 * without a run.
 */
#include <varnoke/engine.h>
#include <varnoke/fileops.h>
#include <varnoke/paths.h>
#include <varnoke/shapeio.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "ShapeSet.h"
#include "System.h"
#include "TempDir.h"
#include "text/Charset.h"

namespace varnoke::test {
namespace {

// Three records that each carry something awkward: negative coordinates, a UTF-8 name, a count of
// 3000000001 that does not fit in 32 signed bits, a number with a thousands comma and a count that
// is no number. Many tests rely on the record count of 3 and on the byte length, so a change here
// reaches well beyond the first test.
const std::string kTable = "NAME\tEAST\tNORTH\tDEPTH\tCOUNT\tNOTE\n"
                           "Old Mill\t-3.1875\t51.4816\t12.5\t3\tskip me\n"
                           "M\xC3\xBChle\t13.405\t-52.52\t-23.25\t3000000001\tx\n"
                           "Cape\t18.4241\t-33.9249\t1,234.5\tn/a\ty\n";

FieldList TableFields() {
    return MakeFields({{"NAME", "S"},
                       {"EAST", "X"},
                       {"NORTH", "Y"},
                       {"DEPTH", "F"},
                       {"COUNT", "I"},
                       {"NOTE", "-"}});
}

class RunConversionTest : public TempDirTest {
protected:
    // Writes the table to in.txt, replacing what an earlier call put there, and converts it to
    // `output` inside the test's folder. The output name goes through Path, so tests that need an
    // empty or unprefixed path call RunConversion themselves.
    RunResult Convert(const std::string& table, const FieldList& fields,
                      const std::string& output = "out.shp", const RunOptions& options = {}) {
        return RunConversion({.output = Path(output),
                              .input = Write("in.txt", table),
                              .fields = fields,
                              .options = options},
                             Recorder());
    }
    // Reads the log of a run whose output base is "out"; runs with another base have their log
    // under that base.
    std::string Log() const { return ReadLog(Path("out.LOG")); }
};

TEST_F(RunConversionTest, WritesPointsTableAndLog) {
    const RunResult result = Convert(kTable, TableFields());
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(result.line, 0);
    EXPECT_EQ(result.recordCount, 3);
    EXPECT_EQ(result.logPath, Path("out.LOG"));

    const ShapeSet set = ReadShapeSet(Path("out"));
    ASSERT_TRUE(set.opened);
    EXPECT_EQ(set.shapeType, SHPT_POINT);
    // EAST comes first in a point and NORTH second. Neither appears among the columns below,
    // because a coordinate column gets no table column unless keepXY is set.
    EXPECT_EQ(set.points,
              (std::vector<Point>{{-3.1875, 51.4816}, {13.405, -52.52}, {18.4241, -33.9249}}));
    EXPECT_EQ(set.columns, (std::vector<Column>{{"NAME", FTString, 'C', 250, 0},
                                                {"DEPTH", FTDouble, 'N', 18, 8},
                                                // the library reads every N column
                                                // of 10 or more digits as FTDouble
                                                {"COUNT", FTDouble, 'N', 18, 0}}));
    // Numbers come back as stored text: DEPTH with its eight decimals, "1,234.5" without the comma
    // as 1234.50000000, and the count "n/a" as 0. A value that is no number does not stop the run.
    EXPECT_EQ(set.values,
              (std::vector<std::vector<std::string>>{{"Old Mill", "12.50000000", "3"},
                                                     {"M\xC3\xBChle", "-23.25000000", "3000000001"},
                                                     {"Cape", "1234.50000000", "0"}}));
    EXPECT_EQ(Log(), "Record Count: 3\n");
    EXPECT_EQ(Read(Path("out.cpg")), "UTF-8");
}

// The local date as the table's header stores it: years since 1900, month,
// day.
std::array<int, 3> Today() {
    const std::time_t now = std::time(nullptr);
    const std::tm today = LocalTime(now);
    // tm_mon counts January as 0 while the table stores it as 1, hence the addition. The year and
    // the day need no change.
    return {today.tm_year, today.tm_mon + 1, today.tm_mday};
}

TEST_F(RunConversionTest, FilesHaveTheSizesAndHeaderBytesTheFormatFixes) {
    const std::array<int, 3> before = Today();
    ASSERT_EQ(Convert(kTable, TableFields()).outcome, RunOutcome::Completed);
    const std::array<int, 3> after = Today();
    // The header takes 100 bytes. A point record takes 28: 8 for its own header, 4 for the shape
    // type and 8 for each of two doubles. Three points make 184 bytes.
    EXPECT_EQ(Read(Path("out.shp")).size(), 100u + 3 * 28);
    // The index has the same 100-byte header and then an offset and a length of 4 bytes each per
    // record, 124 bytes here.
    EXPECT_EQ(Read(Path("out.shx")).size(), 100u + 3 * 8);
    const std::string dbf = Read(Path("out.dbf"));
    // 32 bytes of fixed header, 32 per column and one terminator byte: 129 for three columns.
    const std::size_t header = 32 + 3 * 32 + 1;
    // One deletion flag byte and then the column widths without separators: 1 + 250 + 18 + 18 =
    // 287.
    const std::size_t record = 1 + 250 + 18 + 18;
    // 129 + 3 * 287 + 1 = 991, where the last byte is the end-of-file mark. The test ends here on
    // a mismatch, since the checks below index into the file by these offsets.
    ASSERT_EQ(dbf.size(), header + 3 * record + 1);
    EXPECT_EQ(dbf.back(), '\x1A');
    EXPECT_EQ(static_cast<unsigned char>(dbf[29]), 0); // code page: the .cpg says it
    // The date of last update is the day of the run: the one it began on,
    // or the next when it went past midnight.
    const std::array<int, 3> stored = {static_cast<unsigned char>(dbf[1]),
                                       static_cast<unsigned char>(dbf[2]),
                                       static_cast<unsigned char>(dbf[3])};
    EXPECT_TRUE(stored == before || stored == after)
        << "stored " << ::testing::PrintToString(stored) << ", run from "
        << ::testing::PrintToString(before) << " to " << ::testing::PrintToString(after);
    // Field descriptors: name (11 bytes, NUL-padded), type, width, decimals.
    const struct {
        const char* name;
        char type;
        int width;
        int decimals;
    } descriptors[] = {{"NAME", 'C', 250, 0}, {"DEPTH", 'N', 18, 8}, {"COUNT", 'N', 18, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string d = dbf.substr(32 + 32 * i, 32);
        // The name is compared over its full 11 bytes, so leftover bytes behind a short name would
        // show: "NAME" has to be followed by seven NULs.
        EXPECT_EQ(d.substr(0, 11), std::string(descriptors[i].name) +
                                       std::string(11 - std::strlen(descriptors[i].name), '\0'));
        EXPECT_EQ(d[11], descriptors[i].type);
        // Where char is signed, a width of 250 would read as -6 without the cast.
        EXPECT_EQ(static_cast<unsigned char>(d[16]), descriptors[i].width);
        EXPECT_EQ(static_cast<unsigned char>(d[17]), descriptors[i].decimals);
    }
    // The terminator is the last header byte, at offset 128, straight after the third descriptor.
    EXPECT_EQ(dbf[header - 1], '\x0D');
    // The leading space marks the record as not deleted. Text is padded on the right, 8 + 242 =
    // 250 bytes, and numbers on the left: seven spaces before "12.50000000" and seventeen before
    // "3" fill 18 bytes each.
    EXPECT_EQ(dbf.substr(header, record),
              " Old Mill" + std::string(242, ' ') + "       12.50000000" + "                 3");
}

// Builds a second table directly with the library and WriteAttribute and compares it byte for byte
// with the one from the run. The expected bytes are not spelled out, so this shows that both ways
// agree, not which value is right.
TEST_F(RunConversionTest, RecordsMatchThoseOfTheAttributeWriter) {
    // Every token goes through the same conversion as WriteAttribute.
    const std::vector<std::string> tokens = {
        "-12.5", "1,234",      "12.9", "n/a",        "1.2.3",
        "1e9",   "1000000000", "-0",   "3000000001", std::string(300, 'w')};
    // The same token fills the string, integer and float column of its line, so ten tokens give
    // thirty conversions. No column is X or Y, which is allowed and puts the points at 0, 0.
    std::string table = "S\tI\tF\n";
    for (const std::string& token : tokens) {
        table += token + "\t" + token + "\t" + token + "\n";
    }
    ASSERT_EQ(Convert(table, MakeFields({{"S", "S"}, {"I", "I"}, {"F", "F"}})).outcome,
              RunOutcome::Completed);

    // The names, widths and decimals have to equal those the run gives its own columns. A
    // difference would show in the descriptors or shift the record bytes, whatever the values are.
    DBFHandle reference = DBFCreate(Path("ref.dbf").c_str());
    DBFAddField(reference, "S", FTString, 250, 0);
    DBFAddField(reference, "I", FTInteger, 18, 0);
    DBFAddField(reference, "F", FTDouble, 18, 8);
    for (int r = 0; r < static_cast<int>(tokens.size()); ++r) {
        WriteAttribute(reference, r, 0, FieldKind::String, tokens[static_cast<std::size_t>(r)]);
        WriteAttribute(reference, r, 1, FieldKind::Integer, tokens[static_cast<std::size_t>(r)]);
        WriteAttribute(reference, r, 2, FieldKind::Float, tokens[static_cast<std::size_t>(r)]);
    }
    // Closing comes before the file is read, because the library may still hold the last record
    // and the header in memory.
    DBFClose(reference);
    const std::string ours = Read(Path("out.dbf"));
    const std::string theirs = Read(Path("ref.dbf"));
    // Equal sizes are required first, so that the comparison below is of whole descriptors and
    // records.
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_EQ(ours.substr(32), theirs.substr(32)); // all but the header's date and flags
}

// An input whose last good line comes before a bad one, or that has no good line. `line` counts
// from 1 with the header, and blank lines count too: in "a\t1\t2\n\nb\t\t4\n" the bad line is
// number 4. `pointsBefore` is the number of records that stay in the set.
struct StopCase {
    const char* label;
    std::string data; // the lines after the header "A\tB\tC\n"
    std::string errorLine;
    long line;
    int pointsBefore;
};

// GoogleTest finds this overload by argument type and prints the label in place of the raw bytes
// of the struct.
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.label;
}

// The fixture already brings in the test base class, so the parameter comes through
// WithParamInterface and not through TestWithParam, which would bring that base in a second time.
class StoppedRunTest : public RunConversionTest, public ::testing::WithParamInterface<StopCase> {};

// A line whose values do not match the three columns ends the run. Unlike a refused or cancelled
// run, a stopped one keeps the records written before that line.
TEST_P(StoppedRunTest, LogsTheLineAndWritesNothingOfIt) {
    const StopCase& c = GetParam();
    const RunResult result =
        Convert("A\tB\tC\n" + c.data, MakeFields({{"A", "S"}, {"B", "X"}, {"C", "I"}}));
    ASSERT_EQ(result.outcome, RunOutcome::Stopped);
    EXPECT_TRUE(messages.empty()); // reported in the log only
    EXPECT_EQ(result.line, c.line);
    // The count is -1 even when earlier records were written, so it marks the failure and does not
    // tell how many there are.
    EXPECT_EQ(result.recordCount, -1);
    EXPECT_EQ(Log(), "Erorr Line: " + c.errorLine + "\nRecord Count: -1\n");
    const ShapeSet set = ReadShapeSet(Path("out"));
    EXPECT_EQ(static_cast<int>(set.points.size()), c.pointsBefore);
    // Points and table rows are counted separately: a line that failed after its point was
    // written, but before its row, would make the two differ.
    EXPECT_EQ(set.records, c.pointsBefore); // no half-written record
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StoppedRunTest,
    ::testing::Values(StopCase{"one value too many", "a\t1\t2\nb\t3\t4\textra\nc\t5\t6\n",
                               "b\t3\t4\textra", 3, 1},
                      StopCase{"empty value between tabs", "a\t1\t2\n\nb\t\t4\n", "b\t\t4", 4, 1},
                      StopCase{"tabs only", "a\t1\t2\n\t\t\n", "\t\t", 3, 1},
                      StopCase{"too few at once", "a\t1\n", "a\t1", 2, 0},
                      StopCase{"CR LF line logged without its end", "a\t1\t2\r\nb\t3\r\n", "b\t3",
                               3, 1},
                      StopCase{"NUL ends the line", std::string("a\t1\0\t2\n", 7), "a\t1", 2, 0}));

// Inputs that look odd but have to complete. A file with no data lines, even an empty one, gives
// an empty set and a count of 0. A missing last line end, a lone CR at the end and a byte-order
// mark change nothing in the values, and a 5000-letter value is still read as one value, then cut
// to the column's 250 bytes.
TEST_F(RunConversionTest, EdgeCasesOfTheInput) {
    const FieldList fields = MakeFields({{"A", "S"}, {"E", "X"}, {"N", "Y"}});
    const struct {
        const char* label;
        std::string table;
        std::vector<Point> points;
        std::vector<std::string> names;
    } cases[] = {
        {"header only, with line end", "A\tE\tN\n", {}, {}},
        {"header only, without line end", "A\tE\tN", {}, {}},
        {"empty file", "", {}, {}},
        {"blank lines skipped",
         "A\tE\tN\n\na\t1\t2\n\r\n\nb\t3\t4\n\n",
         {{1, 2}, {3, 4}},
         {"a", "b"}},
        {"last line without line end", "A\tE\tN\na\t1\t2", {{1, 2}}, {"a"}},
        {"last line ends in a lone CR", "A\tE\tN\na\t1\t2\r", {{1, 2}}, {"a"}},
        {"CR LF table", "A\tE\tN\r\na\t1\t-2\r\nb\t3\t4\r\n", {{1, -2}, {3, 4}}, {"a", "b"}},
        {"signs kept", "A\tE\tN\na\t-33.5\t-.5\n", {{-33.5, -0.5}}, {"a"}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "A\tE\tN\na\t1\t2\n",
         {{1, 2}},
         {"a"}},
        {"long line is one line",
         "A\tE\tN\n" + std::string(5000, 'x') + "\t1\t2\n",
         {{1, 2}},
         {std::string(250, 'x')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share the output name, and an out.shp left by the case before would make the
        // next run refuse to start.
        Empty();
        const RunResult result = Convert(c.table, fields);
        ASSERT_EQ(result.outcome, RunOutcome::Completed);
        EXPECT_EQ(Log(), "Record Count: " + std::to_string(c.points.size()) + "\n");
        const ShapeSet set = ReadShapeSet(Path("out"));
        EXPECT_EQ(set.points, c.points);
        EXPECT_EQ(ColumnValues(set, 0), c.names);
    }
}

// The columns P, Q and R hold 1, 2 and 3, so the resulting point shows which column supplied each
// coordinate. With X on both P and R the x is 3, from the later one; a coordinate that no column
// supplies is 0.
TEST_F(RunConversionTest, CoordinateRoles) {
    const std::string table = "A\tP\tQ\tR\nv\t1\t2\t3\n";
    const struct {
        const char* label;
        FieldList fields;
        Point point;
    } cases[] = {
        {"no X or Y column", MakeFields({{"A", "S"}, {"P", "I"}, {"Q", "I"}, {"R", "I"}}), {0, 0}},
        {"later X wins", MakeFields({{"A", "S"}, {"P", "X"}, {"Q", "Y"}, {"R", "X"}}), {3, 2}},
        {"X not exported stays 0",
         [] {
             FieldList f = MakeFields({{"A", "S"}, {"P", "X"}, {"Q", "Y"}, {"R", "-"}});
             // P keeps its X role but is not exported, so its value 1 does not reach the point,
             // and x stays 0.
             f[1].exported = false;
             return f;
         }(),
         {0, 2}},
        {"X and Y on one column is X",
         [] {
             FieldList f = MakeFields({{"A", "S"}, {"P", "X"}, {"Q", "-"}, {"R", "-"}});
             // MakeFields takes one role per column, so the second role is set by hand. X takes
             // precedence: the value 1 goes to x, and y stays 0.
             f[1].isY = true;
             return f;
         }(),
         {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Empty();
        ASSERT_EQ(Convert(table, c.fields).outcome, RunOutcome::Completed);
        EXPECT_EQ(ReadShapeSet(Path("out")).points, std::vector<Point>{c.point});
    }
}

TEST_F(RunConversionTest, NamesAreCutToTenBytesWithoutSplittingACharacter) {
    // The table's own header below is a, b, c, d, so the stored names have to come from this list
    // and not from the input. The third name has four letters of three bytes: three of them make 9
    // bytes and the fourth would make 12. The last name is 9 ASCII bytes and a letter of two, 11
    // in total, so that letter is dropped whole.
    const FieldList fields = MakeFields({{"LONGFIELDNAME", "S"},
                                         {"LONGFIELDNAME2", "I"},
                                         {"\xEC\x84\x9C\xEC\x9A\xB8\xEC\x9A\xB0\xEB\xAC\xBC", "S"},
                                         // A two-byte character across the tenth byte.
                                         {"ABCDEFGHI\xC3\xBC", "S"}});
    ASSERT_EQ(Convert("a\tb\tc\td\nx\t1\tz\tw\n", fields).outcome, RunOutcome::Completed);
    const ShapeSet set = ReadShapeSet(Path("out"));
    // Required before the columns are indexed below.
    ASSERT_EQ(set.columns.size(), 4u);
    EXPECT_EQ(set.columns[3].name, "ABCDEFGHI");
    EXPECT_EQ(set.columns[0].name, "LONGFIELDN");
    EXPECT_EQ(set.columns[1].name, "LONGFIEL_1"); // the cut alone would make it LONGFIELDN again
    EXPECT_EQ(set.columns[2].name, "\xEC\x84\x9C\xEC\x9A\xB8\xEC\x9A\xB0");
}

// The last extension of the output path is dropped, whatever it is, and the five files are named
// after the rest. A dot in a folder name is no extension: "data.old/wells" keeps its base, and
// "wells.tar.shp" loses just ".shp".
TEST_F(RunConversionTest, OutputNamesComeFromTheBaseOfThePath) {
    // The run does not make missing folders; without this one the last two cases would be refused.
    std::filesystem::create_directory(Path("data.old"));
    const struct {
        const char* output;
        const char* base;
    } cases[] = {{"wells.shp", "wells"},
                 {"wells", "wells"},
                 {"wells.txt", "wells"},
                 {"data.old/wells", "data.old/wells"},
                 {"data.old/wells.tar.shp", "data.old/wells.tar"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        ASSERT_EQ(Convert(kTable, TableFields(), c.output).outcome, RunOutcome::Completed);
        for (const char* extension : {".shp", ".shx", ".dbf", ".cpg", ".LOG"}) {
            const std::string file = Path(std::string(c.base) + extension);
            EXPECT_TRUE(Exists(file)) << file;
            // The first three cases have the same base, so files left behind would make the
            // following case refuse.
            std::filesystem::remove(file);
        }
    }
}

// A path whose last part is only an extension, or nothing, names no file:
// the set would get hidden names (".shp", ".dbf", ...). The run refuses it
// after the field list and the input, before it looks at existing names.
TEST_F(RunConversionTest, RefusesAnOutputPathWithoutAFileName) {
    std::filesystem::create_directory(Path("sub"));
    Write("sub/.shp", "keep"); // a name the set would have taken
    const std::string input = Write("in.txt", kTable);
    // The first path is truly empty, while Path("") points at the folder itself. The others end in
    // a separator, a bare extension in either letter case, or a single dot.
    std::vector<std::string> paths = {"",           Path(""),         Path(".shp"),
                                      Path("sub/"), Path("sub/.shp"), Path("sub/.SHP"),
                                      Path("sub/.")};
    // A backslash separates folders only on Windows; elsewhere it can be part of a file name, and
    // these paths would then name a file.
    if (NativePathStyle() == PathStyle::Windows) {
        paths.push_back(dir + "\\sub\\");
        paths.push_back(dir + "\\sub\\.shp");
    }
    const std::set<std::string> before = Listing("sub");
    for (const std::string& output : paths) {
        SCOPED_TRACE(output);
        messages.clear();
        const RunResult result = RunConversion(
            {.output = output, .input = input, .fields = TableFields(), .options = {}}, Recorder());
        EXPECT_EQ(result.outcome, RunOutcome::Refused);
        // The message repeats the path as it was given on a second line, and leaves that line out
        // when the path is empty.
        EXPECT_EQ(messages, std::vector<std::string>{
                                output.empty() ? std::string("SHP File has no file name.")
                                               : "SHP File has no file name.\n" + output});
        // Neither a log nor a part of a set may be left, in the folder itself or in the one below
        // it.
        EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "sub"}));
        EXPECT_EQ(Listing("sub"), before);
    }
    // The field list and the input are told first.
    for (const auto& [fields, in, message] :
         {std::tuple{FieldList{}, input,
                     std::string("At least one field have to be specified for exporting.")},
          std::tuple{TableFields(), Path("missing.txt"),
                     "TXT file is not found.\n" + Path("missing.txt")}}) {
        messages.clear();
        // The output path is refused too, so the single message shows which check came first: the
        // field list, then the input, then the output name.
        RunConversion({.output = Path("sub/"), .input = in, .fields = fields, .options = {}},
                      Recorder());
        EXPECT_EQ(messages, std::vector<std::string>{message});
    }
    // A name of its own is enough, however short.
    EXPECT_EQ(Convert(kTable, TableFields(), "a").outcome, RunOutcome::Completed);
    EXPECT_TRUE(Exists(Path("a.shp")));
    // The same rule can be asked without a run, and the path need not exist for it.
    EXPECT_TRUE(OutputNamesAFile("a"));
    EXPECT_FALSE(OutputNamesAFile("sub/.shp"));
}

// Names that the table's 10 bytes make equal, or that differ only in the
// case of ASCII letters, are stored under names of their own, and the run
// says which.
TEST_F(RunConversionTest, StoresNamesTheTableWouldConfuseUnderNamesOfTheirOwn) {
    // Two pairs collide. Both "Messstelle" names become "Messstelle" when cut to 10 bytes, and
    // "Depth" and "DEPTH" differ in case alone. The first of a pair keeps its name; the second
    // gets a suffix.
    const std::string table = "Messstelle Name\tMessstelle Nummer\tDepth\tDEPTH\tX\tY\n"
                              "a\tb\t1\t2\t3\t4\n";
    const FieldList fields = MakeFields({{"Messstelle Name", "S"},
                                         {"Messstelle Nummer", "S"},
                                         {"Depth", "F"},
                                         {"DEPTH", "I"},
                                         {"X", "X"},
                                         {"Y", "Y"}});
    RunOptions options;
    // Puts the coordinate columns into the table as well, so X and Y take part in the naming and
    // appear in the list below.
    options.keepXY = true;
    const RunResult result = Convert(table, fields, "out.shp", options);
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    const ShapeSet set = ReadShapeSet(Path("out"));
    std::vector<std::string> names;
    for (const Column& column : set.columns) {
        names.push_back(column.name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Messstelle", "Messstel_1", "Depth", "DEPTH_1", "X", "Y"}));
    // Both renamings have to stand in one and the same note, and no second note may repeat them.
    // Names that were stored unchanged are not looked for here.
    EXPECT_EQ(std::count_if(result.notes.begin(), result.notes.end(),
                            [](const std::string& note) {
                                return note.find("\"Messstelle Nummer\" as \"Messstel_1\"") !=
                                           std::string::npos &&
                                       note.find("\"DEPTH\" as \"DEPTH_1\"") != std::string::npos;
                            }),
              1);
    // The values stay with their columns.
    EXPECT_EQ(set.values[0][0], "a");
    EXPECT_EQ(set.values[0][1], "b");
}

// `stored` runs parallel to `header`: the name at a position is what the header name at that
// position becomes.
struct StoredNamesCase {
    const char* label;
    std::vector<std::string> header;
    std::vector<std::string> stored;
};

void PrintTo(const StoredNamesCase& c, std::ostream* os) {
    *os << c.label;
}

class StoredNamesTest : public ::testing::TestWithParam<StoredNamesCase> {};

TEST_P(StoredNamesTest, AreUniqueWithinTenBytesWithoutSplittingACharacter) {
    FieldList fields;
    for (const std::string& name : GetParam().header) {
        // An exported string attribute with no coordinate role, so that the name is the one thing
        // that varies.
        fields.push_back({name, true, false, false, FieldKind::String});
    }
    EXPECT_EQ(StoredColumnNames(fields), GetParam().stored);
}

// The suffix counts up until the name is free, without regard to case: "a" clashes with "A", "a_1"
// with "A_1", so "a_2" is stored. The suffix has to fit in the 10 bytes too. The Hangul names keep
// three letters, 9 bytes, when cut; with "_1" that would be 11, so the second keeps two letters
// and ends at 8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Names, StoredNamesTest,
    ::testing::Values(
        StoredNamesCase{"distinct names stay", {"NAME", "DEPTH"}, {"NAME", "DEPTH"}},
        StoredNamesCase{"cut alike",
                        {"Messstelle Name", "Messstelle Nummer", "Messstelle Ort"},
                        {"Messstelle", "Messstel_1", "Messstel_2"}},
        StoredNamesCase{"case alike", {"Depth", "DEPTH", "depth"}, {"Depth", "DEPTH_1", "depth_2"}},
        StoredNamesCase{"a suffix already taken", {"A", "A_1", "a"}, {"A", "A_1", "a_2"}},
        StoredNamesCase{"two header names the same", {"N", "N"}, {"N", "N_1"}},
        // Three bytes a letter in UTF-8: the cut keeps whole letters.
        StoredNamesCase{"Hangul cut alike",
                        {"\xEC\x9D\xBC\xED\x8F\x89\xEA\xB7\xA0\xEC\x8A\xB9",
                         "\xEC\x9D\xBC\xED\x8F\x89\xEA\xB7\xA0\xEA\xB8\x88"},
                        {"\xEC\x9D\xBC\xED\x8F\x89\xEA\xB7\xA0", "\xEC\x9D\xBC\xED\x8F\x89_1"}}));

// In code page 949 a Hangul letter is two bytes: the 10 bytes hold five,
// and a name that begins with one ASCII letter keeps four, then three
// beside its suffix, never half of one.
TEST(StoredNames, KeepWholeLettersOfATwoBytePage) {
    const std::optional<Charset> korean = CharsetByName("CP949");
    // The charset is dereferenced below, so the test ends here if the name is not known.
    ASSERT_TRUE(korean);
    FieldList fields;
    for (const std::string name :
         {"\xC0\xCF\xC6\xF2\xB1\xD5\xBD\xC2\xC7\xCF\xC2\xF7\xC0\xCE\xBF\xF8",
          "\xC0\xCF\xC6\xF2\xB1\xD5\xBD\xC2\xC7\xCF\xC2\xF7\xB1\xDD\xBE\xD7",
          "A\xC0\xCF\xC6\xF2\xB1\xD5\xBD\xC2\xC7\xCF\xC2\xF7",
          "A\xC0\xCF\xC6\xF2\xB1\xD5\xBD\xC2\xC7\xCF\xC2\xF7\xB1\xDD"}) {
        fields.push_back({name, true, false, false, FieldKind::String});
    }
    // The charset passed here tells where a letter ends. "A" and four letters are 9 bytes, and a
    // fifth letter would need 11. With the suffix, "A", three letters and "_1" are 9 bytes, and a
    // fourth letter would again need 11.
    EXPECT_EQ(StoredColumnNames(fields, &*korean),
              (std::vector<std::string>{
                  "\xC0\xCF\xC6\xF2\xB1\xD5\xBD\xC2\xC7\xCF", "\xC0\xCF\xC6\xF2\xB1\xD5\xBD\xC2_1",
                  "A\xC0\xCF\xC6\xF2\xB1\xD5\xBD\xC2", "A\xC0\xCF\xC6\xF2\xB1\xD5_1"}));
}

// An old .shp or .dbf stops a run, but an old index, log or code page file is replaced. The old
// log is longer than the new one, so writing over it without cutting it off would leave a tail
// that the comparison finds.
TEST_F(RunConversionTest, OverwritesAnOldIndexLogAndCodePage) {
    Write("out.shx", "old index");
    Write("out.LOG", "old log, longer than the new one\n");
    Write("out.cpg", "LATIN1");
    ASSERT_EQ(Convert(kTable, TableFields()).outcome, RunOutcome::Completed);
    EXPECT_EQ(Log(), "Record Count: 3\n");
    EXPECT_EQ(Read(Path("out.shx")).size(), 100u + 3 * 8);
    EXPECT_EQ(Read(Path("out.cpg")), "UTF-8");
}

TEST_F(RunConversionTest, ReportsProgressUpToTheWholeInput) {
    std::vector<ConversionProgress> seen;
    RunOptions options;
    options.progress = [&](const ConversionProgress& p) { seen.push_back(p); };
    ASSERT_EQ(Convert(kTable, TableFields(), "out.shp", options).outcome, RunOutcome::Completed);
    ASSERT_FALSE(seen.empty());
    // The last report has to reach the full size of the input, so that a progress display ends at
    // 100 percent and not at the last step before it.
    EXPECT_EQ(seen.back().bytesRead, kTable.size());
    EXPECT_EQ(seen.back().totalBytes, kTable.size());
    EXPECT_EQ(seen.back().points, 3);
}

// A cancelled run removes the files of its set, where a stopped run keeps the records it had. The
// log stays and holds the count -1.
TEST_F(RunConversionTest, ACancelledRunRemovesTheSetItBegan) {
    std::string table = "NAME\tEAST\tNORTH\n";
    // Enough lines that the run still has work left when progress is first reported.
    for (int i = 0; i < 50000; ++i) {
        table += "well\t" + std::to_string(i) + "\t1\n";
    }
    std::atomic<bool> cancel{false};
    RunOptions options;
    options.cancel = &cancel;
    // The flag is raised from inside the progress call, on the run's own path, so the test needs
    // no second thread and does not depend on timing.
    options.progress = [&](const ConversionProgress&) { cancel = true; };
    const RunResult result = Convert(
        table, MakeFields({{"NAME", "S"}, {"EAST", "X"}, {"NORTH", "Y"}}), "out.shp", options);
    EXPECT_EQ(result.outcome, RunOutcome::Cancelled);
    EXPECT_EQ(result.recordCount, -1);
    EXPECT_EQ(messages, std::vector<std::string>{"Conversion cancelled."});
    for (const char* name : {"out.shp", "out.shx", "out.dbf", "out.cpg"}) {
        EXPECT_FALSE(Exists(Path(name))) << name;
    }
    EXPECT_EQ(Log(), "Record Count: -1\n");
}

// Refusals: the one message, the result, and what is left on disk.
struct RefusalCase {
    // The input and output are given relative to the folder, so the table of cases can be built
    // before a folder exists.
    const char* label;
    // Runs after in.txt is written and before the folder's contents are recorded, so what it
    // plants counts as already there and has to survive the run.
    std::function<void(TempDirTest&)> arrange;
    FieldList fields;
    std::string input;  // relative to the folder
    std::string output; // relative to the folder
    std::string message;
    std::vector<std::string> absent; // files the run must not have made
    // The file the message names on a line of its own, relative to the
    // folder; none when empty.
    std::string detail = {};
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.label;
}

class RefusalTest : public RunConversionTest, public ::testing::WithParamInterface<RefusalCase> {
public:
    using TempDirTest::Write;
};

// `name` in lower case, ASCII letters only.
std::string LowerCase(std::string name) {
    for (char& c : name) {
        // tolower is undefined for negative values other than EOF, which is what bytes from 0x80
        // up would be where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// Records the files and their bytes, makes the run, then checks the outcome, the single message
// and that the folder holds the same files with the same contents.
TEST_P(RefusalTest, ShowsOneMessageAndReturnsFalse) {
    const RefusalCase& c = GetParam();
    Write("in.txt", kTable);
    c.arrange(*this);
    // GTEST_SKIP in `arrange` returns from that lambda alone, so the test has to leave by itself
    // when the case cannot be set up.
    if (IsSkipped()) {
        return;
    }
    std::map<std::string, std::string> before;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            before[entry.path().string()] = Read(entry.path().string());
        }
    }
    // An empty input stays empty here. Through Path it would become the folder, and the message
    // would then name a path.
    const RunResult result = RunConversion({.output = Path(c.output),
                                            .input = c.input.empty() ? "" : Path(c.input),
                                            .fields = c.fields,
                                            .options = {}},
                                           Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{
                            c.detail.empty() ? c.message : c.message + "\n" + Path(c.detail)});
    for (const std::string& name : c.absent) {
        // Where names are case-blind, a name that differs from a file that
        // was there only in letter case is that file.
        const bool planted = std::any_of(before.begin(), before.end(), [&](const auto& entry) {
            // For example, with out.SHP planted, a case-blind file system also finds out.shp,
            // although the run did not make it.
            return CaseBlindNames() &&
                   LowerCase(std::filesystem::path(entry.first).filename().string()) ==
                       LowerCase(name);
        });
        EXPECT_TRUE(planted || !Exists(Path(name))) << name;
    }
    for (const auto& [path, bytes] : before) { // nothing that was there changed
        EXPECT_EQ(Read(path), bytes) << path;
    }
    // Together with the unchanged contents above, an equal count means no file was added under any
    // name. This also covers the cases whose `absent` list is empty. Folders are not counted.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, before.size()) << "a file was added";
}

// The five names a run to "out" can make. Cases that plant one of them list the others themselves.
const std::vector<std::string> kAllOutputs = {"out.shp", "out.shx", "out.dbf", "out.cpg",
                                              "out.LOG"};

// The cases follow the run's checks: fields, input, names already in use, an input that is also an
// output, then creation. An existing .dbf blocks "out.txt" and "out" as well, since the base is
// what counts. An old index, log or code page file is normally overwritten, so an input that is
// one of them would lose its text; that is refused with a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        RefusalCase{"no attribute field", [](TempDirTest&) {},
                    MakeFields({{"E", "X"}, {"N", "Y"}, {"S", "-"}}), "in.txt", "out.shp",
                    "At least one field have to be specified for exporting.", kAllOutputs},
        RefusalCase{"no attribute field is told before a missing input", [](TempDirTest&) {},
                    FieldList{}, "", "", "At least one field have to be specified for exporting.",
                    kAllOutputs},
        RefusalCase{"attribute fields of no valid kind get no column", [](TempDirTest&) {},
                    FieldList{{"A", true, false, false, static_cast<FieldKind>(3)}}, "in.txt",
                    "out.shp", "At least one field have to be specified for exporting.",
                    kAllOutputs},
        RefusalCase{"input missing", [](TempDirTest&) {}, TableFields(), "missing.txt", "out.shp",
                    "TXT file is not found.", kAllOutputs, "missing.txt"},
        RefusalCase{"input path empty", [](TempDirTest&) {}, TableFields(), "", "out.shp",
                    "TXT file is not found.", kAllOutputs},
        RefusalCase{"input is a folder",
                    [](TempDirTest& t) { std::filesystem::create_directory(t.dir + "/in.d"); },
                    TableFields(), "in.d", "out.shp", "TXT file is not found.", kAllOutputs,
                    "in.d"},
        RefusalCase{"out.shp exists",
                    [](TempDirTest& t) { t.Write("out.shp", "keep"); },
                    TableFields(),
                    "in.txt",
                    "out.shp",
                    "Shp file is already exist.",
                    {"out.shx", "out.dbf", "out.cpg", "out.LOG"},
                    "out.shp"},
        RefusalCase{"out.SHP exists",
                    [](TempDirTest& t) { t.Write("out.SHP", "keep"); },
                    TableFields(),
                    "in.txt",
                    "out.shp",
                    "Shp file is already exist.",
                    {"out.shp", "out.shx", "out.dbf", "out.LOG"},
                    "out.SHP"},
        RefusalCase{"out.dbf exists",
                    [](TempDirTest& t) { t.Write("out.dbf", "keep"); },
                    TableFields(),
                    "in.txt",
                    "out.txt",
                    "Shp file is already exist.",
                    {"out.shp", "out.shx", "out.cpg", "out.LOG"},
                    "out.dbf"},
        RefusalCase{"out.DBF exists",
                    [](TempDirTest& t) { t.Write("out.DBF", "keep"); },
                    TableFields(),
                    "in.txt",
                    "out",
                    "Shp file is already exist.",
                    {"out.shp", "out.shx", "out.dbf", "out.LOG"},
                    "out.DBF"},
        RefusalCase{"output names an existing folder",
                    [](TempDirTest& t) { std::filesystem::create_directory(t.dir + "/out.shp"); },
                    TableFields(),
                    "in.txt",
                    "out.shp",
                    "Shp file is already exist.",
                    {"out.shx", "out.dbf", "out.LOG"},
                    "out.shp"},
        RefusalCase{"input is the log to be written",
                    [](TempDirTest& t) { t.Write("out.LOG", "A\tB\n1\t2\n"); },
                    TableFields(),
                    "out.LOG",
                    "out.shp",
                    "TXT file is the same as an output file.",
                    {"out.shp", "out.shx", "out.dbf"}},
        RefusalCase{"input is the index to be written",
                    [](TempDirTest& t) { t.Write("out.shx", "A\tB\n1\t2\n"); },
                    TableFields(),
                    "out.shx",
                    "out.shp",
                    "TXT file is the same as an output file.",
                    {"out.shp", "out.dbf", "out.LOG"}},
        RefusalCase{"input is the code page to be written, through a link",
                    [](TempDirTest& t) {
                        t.Write("out.cpg", "A\tB\n1\t2\n");
                        // The input's name differs from that of the output, so comparing paths as
                        // text would miss that both are the same file. Where links cannot be made,
                        // the case is skipped.
                        if (!MakeSymlink(t.dir + "/out.cpg", t.dir + "/link.txt")) {
                            GTEST_SKIP() << Unsupported("MakeSymlink");
                        }
                    },
                    TableFields(),
                    "link.txt",
                    "out.shp",
                    "TXT file is the same as an output file.",
                    {"out.shp", "out.dbf", "out.LOG"}},
        RefusalCase{"output folder missing",
                    [](TempDirTest&) {},
                    TableFields(),
                    "in.txt",
                    "nowhere/out.shp",
                    "Could not create SHP File.",
                    {},
                    "nowhere/out.shp"},
        RefusalCase{"log cannot be created",
                    [](TempDirTest& t) { std::filesystem::create_directory(t.dir + "/out.LOG"); },
                    TableFields(),
                    "in.txt",
                    "out.shp",
                    "Could not create LOG File.",
                    {}},
        RefusalCase{
            "record longer than the format allows",
            [](TempDirTest&) {},
            [] {
                FieldList f;
                // 300 columns of 250 bytes and the flag byte need 75001 bytes per record, while
                // the table header keeps that length in 16 bits, at most 65535. The names differ,
                // so renaming plays no part.
                for (int i = 0; i < 300; ++i) {
                    f.push_back({"C" + std::to_string(i), true, false, false, FieldKind::String});
                }
                return f;
            }(),
            "in.txt",
            "out.shp",
            "Could not create field.",
            {}}));

TEST_F(RunConversionTest, ARefusedColumnLeavesNothingAndAnOldLogAsItWas) {
    FieldList fields;
    for (int i = 0; i < 300; ++i) {
        fields.push_back({"C" + std::to_string(i), true, false, false, FieldKind::String});
    }
    // Written in the form that Log() reads back, so the comparison below sees the same text on
    // each platform.
    Write("out.LOG", AsLogBytes("Record Count: 7\n"));
    EXPECT_EQ(Convert(kTable, fields).outcome, RunOutcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{"Could not create field."});
    // No file of the set remains, and the old log has neither been emptied nor replaced: a refused
    // run leaves it alone.
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "out.LOG"}));
    EXPECT_EQ(Log(), "Record Count: 7\n");

    // Nothing is in the way of the next try.
    messages.clear();
    // A leftover out.shp or out.dbf would make this run refuse, so completing it proves the
    // cleanup. Now that the run goes through, the old log is replaced.
    EXPECT_EQ(Convert(kTable, TableFields()).outcome, RunOutcome::Completed);
    EXPECT_EQ(Log(), "Record Count: 3\n");
}

// Makes one file operation fail through the FileOps hook, so the failure does not depend on
// permissions or on a full disk.
TEST_F(RunConversionTest, ATableThatCannotBeCreatedLeavesNothing) {
    FileOps ops;
    ops.allow = [](FileOp op, const std::string& path) {
        // Refuses just the opening of a path that ends in ".dbf" and lets other operations
        // through.
        return !(op == FileOp::Open && path.ends_with(".dbf"));
    };
    RunOptions options;
    // The options hold a pointer, so `ops` has to live until the run has returned.
    options.fileOps = &ops;
    EXPECT_EQ(Convert(kTable, TableFields(), "out.shp", options).outcome, RunOutcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{"Could not create DBF File."});
    // Neither a part of the set nor a log is left beside the input.
    EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
}

} // namespace
} // namespace varnoke::test
