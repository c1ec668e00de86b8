// Tables as spreadsheets write them, converted and read back: the set keeps
// the bytes of UTF-8 and of a Windows code page that the .cpg names, holds
// UTF-16 and Mac Roman tables converted to UTF-8, never writes a .cpg that
// lies, and refuses what it cannot read right.
#include <varnoke/engine.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CharsetCorpus.h"
#include "ShapeSet.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

// The table's first column of each data line, in its own bytes.
std::vector<std::string> FirstColumn(const std::string& table, char lineEnd = '\n') {
    std::vector<std::string> values;
    // The search starts after the first line end, so the header is left out and the list lines up
    // with the records of the converted set.
    std::size_t start = table.find(lineEnd) + 1;
    while (start < table.size()) {
        std::size_t end = table.find(lineEnd, start);
        // A last line without a line end still counts: its end is the end of the table, and the
        // step to end + 1 then stops the loop.
        if (end == std::string::npos) {
            end = table.size();
        }
        std::string line = table.substr(start, end - start);
        // Splitting a CR LF table at LF leaves the CR on the line. It has to go before the test
        // for an empty line, or a blank line would add a value made of a lone CR.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            // In a line without a tab, find gives npos and substr takes the whole line.
            values.push_back(line.substr(0, line.find('\t')));
        }
        start = end + 1;
    }
    return values;
}

// Takes a fixture through both steps of a conversion, the header load and then the run, in the
// test's own directory. Output goes to out.shp on each call, so a test that converts twice has to
// read or remove the first set before the second run.
class CharsetRunTest : public TempDirTest {
protected:
    RunResult Convert(const std::string& fixture, const std::string& encoding = {}) {
        const std::string input = Write(fixture, CharsetFixture(fixture));
        TextOptions text;
        text.encoding = encoding;
        text.language = ""; // as under the C locale
        FieldList fields;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns a RunResult. A failed load is reported and the run
        // still takes place.
        EXPECT_TRUE(LoadFieldsFromHeader(input, fields, Recorder(), &info, text));
        // The coordinates are picked by column name, so a fixture whose columns are called neither
        // EAST and NORTH nor X and Y would run without them. They are set to Float whatever type
        // the load gave them.
        for (FieldInfo& field : fields) {
            field.isX = field.name == "EAST" || field.name == "X";
            field.isY = field.name == "NORTH" || field.name == "Y";
            if (field.isX || field.isY) {
                field.type = FieldKind::Float;
            }
        }
        RunOptions options;
        // The run gets the same text options as the header load, so a set named by the test holds
        // for both and the field names match the bytes the run reads.
        options.text = text;
        return RunConversion(
            {.output = Path("out.shp"), .input = input, .fields = fields, .options = options},
            Recorder());
    }

    TableInfo info;
};

// Tables whose bytes stay as they are: the .cpg names their set.
struct KeptCase {
    const char* fixture;
    // The .cpg holds the bare number of a code page, as in 949, while the run's name for the same
    // set is CP949. For UTF-8 the two are the same word.
    std::string cpg;
    std::string name; // the run's name of the set
};

// gtest finds this overload by the argument's type and names the fixture in a failure message,
// where it would otherwise print the struct's raw bytes.
void PrintTo(const KeptCase& c, std::ostream* os) {
    *os << c.fixture;
}

// CharsetRunTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class KeptBytesTest : public CharsetRunTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptBytesTest, KeepsTheBytesAndNamesTheirCodePage) {
    const KeptCase& c = GetParam();
    const RunResult result = Convert(c.fixture);
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Read(Path("out.cpg")), c.cpg);
    EXPECT_EQ(result.charset.cpg, c.cpg);
    EXPECT_EQ(result.charset.name, c.name);
    EXPECT_FALSE(result.charset.converted);
    // Input and output are compared byte for byte, with no decoding on either side. The mark of
    // utf8-bom.txt stands in the header line, which FirstColumn skips, so the marked table needs
    // no case of its own.
    const std::string table = CharsetFixture(c.fixture);
    EXPECT_EQ(ColumnValues(ReadShapeSet(Path("out")), 0), FirstColumn(table));
}

INSTANTIATE_TEST_SUITE_P(Tables, KeptBytesTest,
                         ::testing::Values(KeptCase{"utf8.txt", "UTF-8", "UTF-8"},
                                           KeptCase{"utf8-bom.txt", "UTF-8", "UTF-8"},
                                           KeptCase{"cp1252.txt", "1252", "CP1252"},
                                           KeptCase{"cp949.txt", "949", "CP949"},
                                           KeptCase{"cp932.txt", "932", "CP932"},
                                           KeptCase{"western-places-cp1252.txt", "1252", "CP1252"},
                                           KeptCase{"korean-id-cp949.txt", "949", "CP949"},
                                           KeptCase{"korean-name-cp949.txt", "949", "CP949"},
                                           KeptCase{"korean-hangul-cp949.txt", "949", "CP949"}));

// Tables in UTF-16, with or without a mark: converted to UTF-8, the same
// set as the UTF-8 table's.
class ConvertedTest : public CharsetRunTest, public ::testing::WithParamInterface<const char*> {};

// The UTF-8 table is converted first and its set held in memory as the expected result. The UTF-16
// table then has to give the same points, columns and values, though its bytes differ throughout.
TEST_P(ConvertedTest, HoldsTheUtf8TablesValues) {
    ASSERT_EQ(Convert("utf8.txt").outcome, RunOutcome::Completed);
    const ShapeSet utf8 = ReadShapeSet(Path("out"));
    // Without this, a second run that left out a file could pass on the one from the first run.
    // Removing a file that does not exist only returns false, so the list may name more than a run
    // writes.
    for (const char* extension : {".shp", ".shx", ".dbf", ".cpg", ".LOG"}) {
        std::filesystem::remove(Path(std::string("out") + extension));
    }
    const RunResult result = Convert(GetParam());
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_TRUE(result.charset.converted);
    EXPECT_EQ(Read(Path("out.cpg")), "UTF-8");
    const ShapeSet set = ReadShapeSet(Path("out"));
    EXPECT_EQ(set.points, utf8.points);
    EXPECT_EQ(set.columns, utf8.columns);
    EXPECT_EQ(set.values, utf8.values);
}

INSTANTIATE_TEST_SUITE_P(Tables, ConvertedTest,
                         ::testing::Values("utf16le-bom.txt", "utf16be-bom.txt", "utf16le.txt",
                                           "utf16be.txt"));

// The lines end in CR alone, so a reader that splits only at LF would see one long header and no
// points. The eight points show that the line ends were recognised.
TEST_F(CharsetRunTest, AMacTableWithCrLineEndsHasAllItsPoints) {
    const RunResult result = Convert("macroman-cr.txt");
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    const ShapeSet set = ReadShapeSet(Path("out"));
    EXPECT_EQ(set.points.size(), 8u);
    // ASSERT, because the first value is indexed below and must exist.
    ASSERT_EQ(set.records, 8);
    // Never labelled 1252, whose bytes these would also fit: converted from
    // Mac Roman, or kept with no .cpg where that could not be told.
    if (result.charset.converted) {
        EXPECT_EQ(Read(Path("out.cpg")), "UTF-8");
        // C3 BC is ü and C3 9F is ß in UTF-8. The literal is split before the e because a hex
        // escape takes every hex digit that follows, and \x9Fe would be read as one escape.
        EXPECT_EQ(set.values[0][0], "M\xC3\xBCller-Stra\xC3\x9F"
                                    "e 7");
    } else {
        EXPECT_FALSE(Exists(Path("out.cpg")));
        EXPECT_TRUE(result.charset.cpg.empty());
    }
}

TEST_F(CharsetRunTest, AnUnknownCodePageWritesNoCpgAndRemovesAnOldOne) {
    // Three short lines of Latin letters fit many code pages.
    Write("out.cpg", "UTF-8");
    // E9 opens a three-byte character in UTF-8 and the letter t cannot continue it, so the planted
    // UTF-8 label would be wrong for this table.
    const std::string input = Write("in.txt", "NAME\tEAST\n\xE9t\xE9\t1\n\xE0 c\xF4t\xE9\t2\n");
    TextOptions text;
    text.language = "";
    RunOptions options;
    options.text = text;
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = input,
                                            .fields = MakeFields({{"NAME", "S"}, {"EAST", "X"}}),
                                            .options = options},
                                           Recorder());
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    // Either answer of the detector passes, so the test does not depend on how it weighs so short
    // a text. In both branches the planted .cpg must not survive with its old content.
    if (result.charset.cpg.empty()) {
        EXPECT_FALSE(Exists(Path("out.cpg")));
        EXPECT_TRUE(result.charset.name.empty());
    } else {
        // Told after all: then the .cpg names a set these bytes fit.
        EXPECT_EQ(Read(Path("out.cpg")), result.charset.cpg);
        EXPECT_NE(result.charset.cpg, "UTF-8");
    }
    EXPECT_EQ(ColumnValues(ReadShapeSet(Path("out")), 0),
              (std::vector<std::string>{"\xE9t\xE9", "\xE0 c\xF4t\xE9"}));
}

struct RefusedCase {
    const char* label;
    std::string fixture;
    std::string encoding;
    std::string message;
    long line;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.label;
}

class RefusedTableTest : public CharsetRunTest,
                         public ::testing::WithParamInterface<RefusedCase> {};

// Goes straight to RunConversion with hand-made fields, without the header load that Convert
// expects to succeed.
TEST_P(RefusedTableTest, IsRefusedBeforeAnythingIsMade) {
    const RefusedCase& c = GetParam();
    const std::string input = Write(c.fixture, CharsetFixture(c.fixture));
    Write("out.LOG", "an older log\n");
    TextOptions text;
    text.encoding = c.encoding;
    RunOptions options;
    options.text = text;
    const RunResult result =
        RunConversion({.output = Path("out.shp"),
                       .input = input,
                       .fields = MakeFields({{"NAME", "S"}, {"EAST", "X"}, {"NORTH", "Y"}}),
                       .options = options},
                      Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_EQ(result.line, c.line);
    // The exact listing shows that no output or temporary file was left behind; the older log must
    // be there still, with its text untouched.
    EXPECT_EQ(Listing(), (std::set<std::string>{c.fixture, "out.LOG"}));
    EXPECT_EQ(Read(Path("out.LOG")), "an older log\n");
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RefusedTableTest,
    ::testing::Values(
        RefusedCase{"UTF-8 with a line in another set", "utf8-then-cp1252.txt", "",
                    "TXT file mixes UTF-8 with another character set.", 4},
        RefusedCase{"a spreadsheet given by mistake", "binary.xlsx", "",
                    "TXT file is not a text table.", 0},
        RefusedCase{"CP949 named as UTF-8", "cp949.txt", "UTF-8",
                    "TXT file has characters that are not in the given character set.", 2},
        RefusedCase{"CP1252 named as UTF-16LE", "cp1252.txt", "UTF-16LE",
                    "TXT file has characters that are not in the given character set.", 1}));

TEST_F(CharsetRunTest, ANamedSetIsTakenAsNamed) {
    const RunResult result = Convert("cp1252.txt", "windows-1252");
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_EQ(Read(Path("out.cpg")), "1252");
}

TEST_F(CharsetRunTest, NamesAndValuesAreNeverCutInsideATwoByteCharacter) {
    // CP949: 서울역앞광장 is six two-byte characters; ten bytes keep five.
    const std::string korean = "\xBC\xAD\xBF\xEF\xBF\xAA\xBE\xD5\xB1\xA4\xC0\xE5";
    // CP932: a half-width katakana (one byte) shifts every pair after it.
    const std::string japanese = "\xB1\x93\x8C\x8B\x9E\x93\x73\x8C\xA4\x8C\xA7";
    std::string table = korean + "\t" + japanese + "\tEAST\n";
    // One letter and 21 times twelve bytes make 253, three more than a value holds. The leading
    // letter puts the 250-byte limit inside a character; without it the limit would fall between
    // two.
    const std::string longValue = "a" + std::string(korean) + korean + korean + korean + korean +
                                  korean + korean + korean + korean + korean + korean + korean +
                                  korean + korean + korean + korean + korean + korean + korean +
                                  korean + korean;
    table += longValue + "\tx\t1\n";
    // The Japanese name has 1 + 5 * 2 = 11 bytes. A cut at ten would end on 8C, the lead byte of
    // the last pair, so nine are kept.
    for (const auto& [encoding, nameBytes] :
         std::vector<std::pair<std::string, std::size_t>>{{"CP949", 10}, {"CP932", 9}}) {
        SCOPED_TRACE(encoding);
        Empty();
        RunOptions options;
        options.text.encoding = encoding;
        const std::string input =
            Write("in.txt", encoding == "CP949" ? table : japanese + "\tB\tEAST\nv\tw\t1\n");
        const FieldList fields =
            MakeFields({{encoding == "CP949" ? korean : japanese, "S"}, {"B", "S"}, {"EAST", "X"}});
        ASSERT_EQ(
            RunConversion(
                {.output = Path("out.shp"), .input = input, .fields = fields, .options = options},
                Recorder())
                .outcome,
            RunOutcome::Completed);
        const ShapeSet set = ReadShapeSet(Path("out"));
        // The EAST field gives the point's coordinate and no column, which leaves two of the three
        // fields.
        ASSERT_EQ(set.columns.size(), 2u);
        EXPECT_EQ(set.columns[0].name,
                  (encoding == "CP949" ? korean : japanese).substr(0, nameBytes));
        if (encoding == "CP949") {
            // 1 + 2 * 124 bytes fit in 250: never half a character.
            EXPECT_EQ(set.values[0][0], longValue.substr(0, 249));
        }
    }
}

TEST_F(CharsetRunTest, TheHeaderLoadShowsNamesDecodedFromTheTablesSet) {
    const std::string input = Write("in.txt", "\xBC\xAD\xBF\xEF\xBF\xAA\tEAST\r\n"
                                              "\xB1\xB8\xB7\xCE\xB1\xB8\t126.9\r\n"
                                              "\xC6\xC8\xB4\xDE\xB5\xB5\t127.0\r\n"
                                              "\x8C\x63\xBE\xE7\xB2\xE1\t127.1\r\n"
                                              "\xC1\xBE\xB7\xCE\xB1\xB8\t127.2\r\n"
                                              "\xBF\xEB\xBB\xEA\xB1\xB8\t127.3\r\n");
    FieldList fields;
    // Carries the set found by the header load to NameForDisplay, which needs it to decode the raw
    // names.
    TableInfo table;
    TextOptions text;
    text.language = "";
    ASSERT_TRUE(LoadFieldsFromHeader(input, fields, Recorder(), &table, text));
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].name, "\xBC\xAD\xBF\xEF\xBF\xAA"); // the bytes as they are
    EXPECT_EQ(NameForDisplay(fields[0].name, table), "\xEC\x84\x9C\xEC\x9A\xB8\xEC\x97\xAD");
    EXPECT_EQ(NameForDisplay(fields[1].name, table), "EAST");
}

} // namespace
} // namespace varnoke::test
