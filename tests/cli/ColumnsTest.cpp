// ResolveColumns in process: which column each column option selects, the
// roles it gives, and every refusal in its words.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Columns.h"

namespace varnoke::cli {
namespace {

// Feeds a header and a list of column requests straight to ResolveColumns, then compares the
// returned fields one by one, or the refusal word for word. A row of kCases states an accepted
// outcome as short role codes, and Field() expands them into the FieldInfo values to compare with.
// A row that has an error text is checked for the refusal alone, and its roles are not read. These
// constants must stay above kCases: namespace-scope objects of one file are initialised in order,
// and the rows copy them.
const std::vector<std::string> kWells = {"NAME", "EAST", "NORTH", "DEPTH", "COUNT"};
const std::string kWellsColumns =
    R"(the columns are 1 "NAME", 2 "EAST", 3 "NORTH", 4 "DEPTH", 5 "COUNT")";

// Rows fill the members by position, so a row that needs a later member must also spell out those
// before it. ShownNameSelectsTheColumnThatKeepsItsBytes therefore passes an empty error to reach
// its shown names.
struct ColumnsCase {
    const char* name;
    std::vector<std::string> header; // the fields' names as loaded
    std::vector<ColumnRequest> requests;
    // Accepted: one code per column, "S", "I" or "F" for an attribute of that
    // type, "X", "Y" or "XY" for a coordinate, with a leading '-' when the
    // column is not exported. Refused: empty.
    std::vector<std::string> roles;
    std::string error = {}; // refused: the reason
    // The names as the user types them, where they are not the header's
    // bytes (a table in a legacy code page).
    std::vector<std::string> shown = {};
};

// GoogleTest finds this by argument-dependent lookup and prints a failing row by its name; without
// it the output would be a dump of the struct's bytes.
void PrintTo(const ColumnsCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the code by value because the minus is cut off before the type is compared: "-S" first
// clears exported and then matches "S" as String.
FieldInfo Field(const std::string& name, std::string code) {
    FieldInfo field{name};
    if (code.starts_with('-')) {
        field.exported = false;
        code.erase(0, 1);
    }
    // A search rather than a comparison, so that "XY" sets both flags.
    field.isX = code.find('X') != std::string::npos;
    field.isY = code.find('Y') != std::string::npos;
    // The coordinate codes "X", "Y" and "XY" fall through to Float just as "F" does, so a
    // coordinate column is expected to have the type Float.
    field.type = code == "I"   ? FieldKind::Integer
                 : code == "S" ? FieldKind::String
                               : FieldKind::Float;
    return field;
}

constexpr ColumnRole X = ColumnRole::X;
constexpr ColumnRole Y = ColumnRole::Y;
constexpr ColumnRole I = ColumnRole::Integer;
constexpr ColumnRole F = ColumnRole::Float;
// As a request S skips a column, while the code "S" in a row's roles stands for a String
// attribute. A skipped text column is therefore written "-S".
constexpr ColumnRole S = ColumnRole::Skip;

// A name is tried before a position: with the header NAME, 1, 2 the request "2" selects the third
// column. 18446744073709551618 is 2^64 + 2, so a parser that wrapped at 64 bits would read it as
// position 2 and select EAST. The rows that mix a type with a coordinate vary the order of the
// requests, because the refusal must not depend on it; when a column is both X and Y, the refusal
// names --x.
const ColumnsCase kCases[] = {
    {"NoOptions", kWells, {}, {"S", "S", "S", "S", "S"}},
    {"ByName",
     kWells,
     {{X, "EAST"}, {Y, "NORTH"}, {F, "DEPTH"}, {I, "COUNT"}},
     {"S", "X", "Y", "F", "I"}},
    {"ByPosition", kWells, {{X, "2"}, {Y, "3"}, {F, "4"}, {I, "5"}}, {"S", "X", "Y", "F", "I"}},
    {"NameBeforePosition", {"NAME", "1", "2"}, {{X, "2"}, {Y, "1"}}, {"S", "Y", "X"}},
    {"DuplicateNameByPosition", {"NAME", "V", "V"}, {{X, "3"}, {Y, "2"}}, {"S", "Y", "X"}},
    {"SameColumnByNameAndPosition",
     kWells,
     {{I, "COUNT"}, {I, "5"}, {X, "EAST"}, {X, "2"}, {S, "NAME"}, {S, "1"}},
     {"-S", "X", "S", "S", "I"}},
    {"OneColumnAsXAndY", kWells, {{X, "EAST"}, {Y, "EAST"}}, {"S", "XY", "S", "S", "S"}},
    {"SkippedXKeepsItsRole", kWells, {{X, "EAST"}, {S, "EAST"}}, {"S", "-X", "S", "S", "S"}},
    {"ShownNameSelectsTheColumnThatKeepsItsBytes",
     {"ID", "\xB0\xA1"},
     {{X, "\xEA\xB0\x80"}},
     {"S", "X"},
     {},
     {"ID", "\xEA\xB0\x80"}},
    {"NameIsMatchedInItsCase",
     kWells,
     {{X, "east"}},
     {},
     "--x east: no column has this name, nor is it a position from 1 to 5; " + kWellsColumns},
    {"NameNotFound",
     kWells,
     {{X, "EASTING"}},
     {},
     "--x EASTING: no column has this name, nor is it a position from 1 to 5; " + kWellsColumns},
    {"PositionZero",
     kWells,
     {{X, "0"}},
     {},
     "--x 0: no column has this name, nor is it a position from 1 to 5; " + kWellsColumns},
    {"PositionWithLetters",
     kWells,
     {{X, "2x"}},
     {},
     "--x 2x: no column has this name, nor is it a position from 1 to 5; " + kWellsColumns},
    {"PositionWithSign",
     kWells,
     {{Y, "+2"}},
     {},
     "--y +2: no column has this name, nor is it a position from 1 to 5; " + kWellsColumns},
    {"PositionBeyondTheLast",
     kWells,
     {{Y, "6"}},
     {},
     "--y 6: no column has this name, nor is it a position from 1 to 5; " + kWellsColumns},
    {"PositionBeyondAnyNumber",
     kWells,
     {{I, "18446744073709551618"}},
     {},
     "--integer 18446744073709551618: no column has this name, nor is it a position from 1 to 5; " +
         kWellsColumns},
    {"NoColumns",
     {},
     {{I, "1"}},
     {},
     "--integer 1: no column has this name; the header has no columns"},
    {"SharedName",
     {"Name", "X", "X", "DEPTH"},
     {{X, "X"}},
     {},
     "--x X: columns 2 and 3 share this name; give the column's position instead"},
    {"NameSharedByThree",
     {"A", "A", "A"},
     {{S, "A"}},
     {},
     "--skip A: columns 1, 2 and 3 share this name; give the column's position instead"},
    {"IntegerOnX",
     kWells,
     {{X, "EAST"}, {I, "EAST"}},
     {},
     "--integer EAST: column 2 \"EAST\" is given to --x, and an X or Y column takes no type"},
    {"FloatBeforeYOnTheSameColumn",
     kWells,
     {{F, "3"}, {Y, "NORTH"}},
     {},
     "--float 3: column 3 \"NORTH\" is given to --y, and an X or Y column takes no type"},
    {"TypeOnXAndY",
     kWells,
     {{Y, "EAST"}, {X, "EAST"}, {I, "2"}},
     {},
     "--integer 2: column 2 \"EAST\" is given to --x, and an X or Y column takes no type"},
    {"IntegerAndFloat",
     kWells,
     {{F, "DEPTH"}, {I, "4"}},
     {},
     "--float DEPTH: column 4 \"DEPTH\" is also given to --integer; a column takes one type"},
};

class ColumnsTest : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(ColumnsTest, RolesOrReason) {
    const ColumnsCase& c = GetParam();
    FieldList loaded;
    for (const std::string& name : c.header) {
        // The loaded fields carry a name and otherwise default values, so any role in the result
        // comes from the requests.
        loaded.push_back(FieldInfo{name});
    }
    const std::vector<std::string>& names = c.shown.empty() ? c.header : c.shown;

    const ColumnResolution resolved = ResolveColumns(loaded, names, c.requests);

    if (!c.error.empty()) {
        EXPECT_FALSE(resolved.ok);
        EXPECT_EQ(resolved.error, c.error);
        return;
    }
    EXPECT_TRUE(resolved.ok) << resolved.error;
    EXPECT_EQ(resolved.error, "");
    // Fatal on purpose: the loop below indexes the result by the header's positions.
    ASSERT_EQ(resolved.fields.size(), c.header.size());
    for (std::size_t i = 0; i < c.header.size(); ++i) {
        // The name compared is the header's own bytes even where the row gives shown names, so
        // resolving must not replace the stored name. An accepted row needs one role code per
        // header column.
        EXPECT_EQ(resolved.fields[i], Field(c.header[i], c.roles[i])) << "column " << i + 1;
    }
}

// The row's name becomes part of the test's name, so it must be unique in kCases and contain only
// characters GoogleTest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Cli, ColumnsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varnoke::cli
