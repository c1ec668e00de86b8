/*
 * Checks how a field list is built from a table's first line and how its attribute columns are
 * counted. Each header case writes its bytes to a temporary file and loads them over a list that
 * already has an entry, so success must replace the list and reset the options, while a file that
 * cannot be opened must leave the list alone and report one message. The counting test needs no
 * file and works on lists made in memory.
 */
#include <varnoke/engine.h>
#include <varnoke/values.h>

#include <filesystem>

#include "TempDir.h"

namespace varnoke::test {
namespace {

struct HeaderCase {
    const char* label;
    // A std::string can be given a length, as the NUL case needs: its 10 bytes run past the NUL to
    // the line end, where a plain C string would stop at the NUL.
    std::string bytes;
    std::vector<std::string> names;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.label;
}

class LoadFieldsFromHeaderTest : public TempDirTest,
                                 public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(LoadFieldsFromHeaderTest, SplitsTheFirstLineAtTabs) {
    const HeaderCase& c = GetParam();
    FieldList fields = MakeFields({{"old", "X"}});
    ASSERT_TRUE(LoadFieldsFromHeader(Write("in.txt", c.bytes), fields, Recorder()));
    EXPECT_TRUE(messages.empty());
    std::vector<std::string> names;
    for (const FieldInfo& field : fields) {
        names.push_back(field.name);
        // every option back at its default
        EXPECT_EQ(field, (FieldInfo{field.name, true, false, false, FieldKind::String}));
    }
    EXPECT_EQ(names, c.names);
}

// Long enough that a reader with a short fixed line buffer would split the name or lose LAST.
const std::string kLongName(3000, 'n');

INSTANTIATE_TEST_SUITE_P(
    Headers, LoadFieldsFromHeaderTest,
    ::testing::Values(
        HeaderCase{"plain", "Name\tX\tY\n1\t2\t3\n", {"Name", "X", "Y"}},
        HeaderCase{"double tab is one separator", "Name\t\tX\tY\n", {"Name", "X", "Y"}},
        HeaderCase{"edge tabs make no token", "\tName\tX\t\n", {"Name", "X"}},
        HeaderCase{"spaces belong to the name", "A B \t C,\"D\" \n", {"A B ", " C,\"D\" "}},
        HeaderCase{"duplicates kept", "ID\tID\tid\n", {"ID", "ID", "id"}},
        HeaderCase{"no line end", "Name\tX", {"Name", "X"}},
        HeaderCase{"CR LF is one line end", "Name\tX\r\n1\t2\r\n", {"Name", "X"}},
        HeaderCase{"lone CR at the end is removed", "Name\tX\r", {"Name", "X"}},
        HeaderCase{"CR CR LF keeps one CR", "Name\tX\r\r\n", {"Name", "X\r"}},
        HeaderCase{"byte-order mark skipped", "\xEF\xBB\xBFName\tX\n", {"Name", "X"}},
        HeaderCase{"NUL ends the line", std::string("Name\tX\0\tY\n", 10), {"Name", "X"}},
        HeaderCase{
            "bytes kept as they are", "M\xC3\xBChle\t\xFF\xFE\n", {"M\xC3\xBChle", "\xFF\xFE"}},
        HeaderCase{"empty file", "", {}}, HeaderCase{"all tabs", "\t\t\t\nA\tB\n", {}},
        HeaderCase{"long header read whole", kLongName + "\tLAST\n", {kLongName, "LAST"}}));

TEST_F(TempDirTest, LoadFieldsFromHeaderRefusesWhatItCannotOpen) {
    std::filesystem::create_directory(Path("folder"));
    const FieldList before = MakeFields({{"keep", "I"}});
    for (const std::string& path : {Path("missing.txt"), Path("folder"), std::string()}) {
        FieldList fields = before;
        messages.clear();
        EXPECT_FALSE(LoadFieldsFromHeader(path, fields, Recorder())) << path;
        EXPECT_EQ(messages, std::vector<std::string>{"TXT File is not found."}) << path;
        EXPECT_EQ(fields, before) << path;
    }
}

TEST(CountAttributeFields, CountsExportedNonCoordinateFields) {
    EXPECT_EQ(CountAttributeFields({}), 0u);
    EXPECT_EQ(CountAttributeFields(MakeFields({{"E", "X"}, {"N", "Y"}})), 0u);
    EXPECT_EQ(CountAttributeFields(MakeFields({{"A", "S"}, {"B", "-"}, {"E", "X"}, {"C", "I"}})),
              2u);
    // One column in both roles must be left out once: taking 1 away for X and again for Y would
    // turn an unsigned 1 into a huge count.
    FieldList both = MakeFields({{"A", "X"}});
    both[0].isY = true;
    EXPECT_EQ(CountAttributeFields(both), 0u);
    // Not exported and a coordinate as well: subtracting coordinates from exported fields would
    // give 0 - 1.
    FieldList hidden = MakeFields({{"A", "X"}});
    hidden[0].exported = false;
    EXPECT_EQ(CountAttributeFields(hidden), 0u);
}

} // namespace
} // namespace varnoke::test
