// varnoke-convert and long text values: a value longer than its column is
// cut, never inside a character of the table's set, and the run says how
// many were and where the first was.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConvertProcess.h"
#include "Files.h"

namespace varnoke::test {
namespace {

// A .dbf's columns and records, read from its bytes as the table stores
// them: each value with its blanks.
struct StoredTable {
    std::vector<int> widths;
    std::vector<std::vector<std::string>> records;
};

unsigned Little(const std::string& bytes, std::size_t at, int size) {
    unsigned value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

StoredTable ReadStored(const std::string& dbf) {
    StoredTable table;
    if (dbf.size() < 32) {
        return table;
    }
    const unsigned count = Little(dbf, 4, 4);
    const unsigned headerLength = Little(dbf, 8, 2);
    const unsigned recordLength = Little(dbf, 10, 2);
    for (std::size_t at = 32; at + 32 <= headerLength && dbf[at] != '\r'; at += 32) {
        table.widths.push_back(static_cast<unsigned char>(dbf[at + 16]));
    }
    for (unsigned r = 0; r < count; ++r) {
        const std::size_t start = headerLength + std::size_t{r} * recordLength;
        if (start + recordLength > dbf.size()) {
            break;
        }
        std::vector<std::string> values;
        std::size_t at = start + 1; // past the deletion flag
        for (const int width : table.widths) {
            values.push_back(dbf.substr(at, static_cast<std::size_t>(width)));
            at += static_cast<std::size_t>(width);
        }
        table.records.push_back(values);
    }
    return table;
}

// `text` padded with blanks to `width`.
std::string Padded(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

std::string Repeated(const std::string& unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

const std::string kE = "\xC3\xA9";                // U+00E9 in UTF-8
const std::string kGa = "\xB0\xA1";               // U+AC00 in CP949
const std::string k300(300, 'x');                 // longer than every width
const std::string kOdd = "a" + Repeated(kE, 130); // 261 bytes: 250 splits a character

struct CutCase {
    const char* name;
    std::string table;
    std::vector<std::string> options; // before INPUT and OUTPUT
    int status;
    std::string err;                 // standard error, exactly
    std::vector<std::string> stored; // NAME of each record, as stored
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

const CutCase kCutCases[] = {
    {"Tabs",
     "NAME\tEAST\tNORTH\nshort\t1\t2\n" + k300 + "\t3\t4\n" + kOdd + "\t5\t6\n",
     {},
     0,
     "NAME: 2 values were cut to the column's 250 bytes, the first on line 3.\n",
     {Padded("short", 250), std::string(250, 'x'), Padded("a" + Repeated(kE, 124), 250)}},
    {"OneValue",
     "NAME\tEAST\tNORTH\nshort\t1\t2\n" + kOdd + "\t5\t6\n",
     {},
     0,
     "NAME: 1 value was cut to the column's 250 bytes, on line 3.\n",
     {Padded("short", 250), Padded("a" + Repeated(kE, 124), 250)}},
    {"QuotedCells",
     "NAME,EAST,NORTH\n\"" + k300 + "\",1,2\n\"two\nlines\",3,4\n" + kOdd + ",5,6\n",
     {"--separator", ","},
     0,
     "NAME: 2 values were cut to the column's 250 bytes, the first on line 2.\n",
     {std::string(250, 'x'), Padded("two\nlines", 250), Padded("a" + Repeated(kE, 124), 250)}},
    {"KeptDoubleByteCodePage",
     "NAME\tEAST\tNORTH\n" + ("a" + Repeated(kGa, 130)) + "\t1\t2\n",
     {"--encoding", "CP949"},
     0,
     "NAME: 1 value was cut to the column's 250 bytes, on line 2.\n",
     {Padded("a" + Repeated(kGa, 124), 250)}},
    {"OnlyBeforeTheStoppingLine",
     "NAME\tEAST\tNORTH\n" + k300 + "\t1\t2\nshort\t3\n" + k300 + "\t5\t6\n",
     {},
     3,
     "Conversion stopped at line 3. See the LOG file.\nLine 3 has 2 values where the header has "
     "3.\nout.LOG\nNAME: 1 value was cut to the column's 250 bytes, on line 2.\n",
     {std::string(250, 'x')}},
};

class CutTest : public ConvertTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutTest, CutsAtACharacterAndSaysSo) {
    const CutCase& c = GetParam();
    Write("in.txt", c.table);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-x", "EAST", "-y", "NORTH", "in.txt", "out.shp"});
    const ProcessResult run = Run(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    const StoredTable table = ReadStored(ReadFile(Path("out.dbf")));
    ASSERT_EQ(table.records.size(), c.stored.size());
    for (std::size_t r = 0; r < c.stored.size(); ++r) {
        EXPECT_EQ(table.records[r][0], c.stored[r]) << "record " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, CutTest, ::testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varnoke::test
