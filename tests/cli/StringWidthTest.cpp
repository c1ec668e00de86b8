// varnoke-convert and long text values: a value longer than its column is
// cut, never inside a character of the table's set, and the run says how
// many were and where the first was; --string-width makes the columns as
// wide as asked, or as their longest values.
#include <cstdint>
#include <set>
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

struct WidthCase {
    const char* name;
    std::vector<std::string> options; // before INPUT and OUTPUT
    std::string err;                  // standard error, exactly
    std::vector<int> widths;          // NAME and NOTE
    std::vector<std::string> stored;  // NAME of each record, as stored
};

void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << c.name;
}

// NAME's values are 1, 6 and 261 bytes; NOTE's 1.
const std::string kWidthTable =
    "NAME\tEAST\tNORTH\tNOTE\na\t1\t2\tx\nM\xC3\xBChle\t3\t4\ty\n" + kOdd + "\t5\t6\tz\n";

const WidthCase kWidthCases[] = {
    {"Fit",
     {"--string-width", "fit"},
     "NAME: 1 value was cut to the column's 254 bytes, on line 4.\n",
     {254, 1},
     {Padded("a", 254), Padded("M\xC3\xBChle", 254), Padded("a" + Repeated(kE, 126), 254)}},
    {"Given",
     {"--string-width", "6"},
     "NAME: 1 value was cut to the column's 6 bytes, on line 4.\n",
     {6, 6},
     {Padded("a", 6), "M\xC3\xBChle", "a" + Repeated(kE, 2) + " "}},
    {"GivenOne",
     {"--string-width", "1"},
     "NAME: 2 values were cut to the column's 1 byte, the first on line 3.\n",
     {1, 1},
     {"a", "M", "a"}},
    {"Default",
     {},
     "NAME: 1 value was cut to the column's 250 bytes, on line 4.\n",
     {250, 250},
     {Padded("a", 250), Padded("M\xC3\xBChle", 250), Padded("a" + Repeated(kE, 124), 250)}},
};

class WidthTest : public ConvertTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(WidthTest, ColumnsAreAsWideAsAsked) {
    const WidthCase& c = GetParam();
    Write("in.txt", kWidthTable);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-x", "EAST", "-y", "NORTH", "in.txt", "out.shp"});
    const ProcessResult run = Run(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.err);
    const StoredTable table = ReadStored(ReadFile(Path("out.dbf")));
    EXPECT_EQ(table.widths, c.widths);
    ASSERT_EQ(table.records.size(), c.stored.size());
    for (std::size_t r = 0; r < c.stored.size(); ++r) {
        EXPECT_EQ(table.records[r][0], c.stored[r]) << "record " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, WidthTest, ::testing::ValuesIn(kWidthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertTest, FitKeepsShortValuesWhole) {
    Write("in.txt", "NAME\tEAST\tNORTH\na\t1\t2\nabcdefgh\t3\t4\n");
    const ProcessResult given =
        Run({"--string-width", "4", "-x", "EAST", "-y", "NORTH", "in.txt", "four.shp"});
    EXPECT_EQ(given.status, 0);
    EXPECT_EQ(given.err, "NAME: 1 value was cut to the column's 4 bytes, on line 3; "
                         "varnoke-convert --string-width fit keeps them whole.\n");
    const ProcessResult fit =
        Run({"--string-width", "fit", "-x", "EAST", "-y", "NORTH", "in.txt", "fit.shp"});
    EXPECT_EQ(fit.status, 0);
    EXPECT_EQ(fit.err, "");
    const StoredTable table = ReadStored(ReadFile(Path("fit.dbf")));
    EXPECT_EQ(table.widths, std::vector<int>{8});
}

// Fitted widths measure the cells as the run reads them: in the shape found
// from the table, their quotes taken off, and past the lines that are left
// out.
TEST_F(ConvertTest, FitMeasuresTheCellsTheRunStores) {
    Write("quoted.csv", "NAME;EAST;NORTH\n\"Brunnen \"\"Alte Post\"\"\";1;2\nab;3;4\n");
    const ProcessResult found = Run({"--separator", "auto", "--string-width", "fit", "-x", "EAST",
                                     "-y", "NORTH", "quoted.csv", "found.shp"});
    EXPECT_EQ(found.status, 0) << found.err;
    const StoredTable quoted = ReadStored(ReadFile(Path("found.dbf")));
    EXPECT_EQ(quoted.widths, std::vector<int>{19});
    ASSERT_EQ(quoted.records.size(), 2u);
    EXPECT_EQ(quoted.records[0][0], "Brunnen \"Alte Post\"");

    Write("gap.txt", "NAME\tEAST\tNORTH\nab\t1\t2\nnot a point\nabcdefghij\t3\t4\n");
    const ProcessResult skipped = Run({"--bad-lines", "skip", "--string-width", "fit", "-x", "EAST",
                                       "-y", "NORTH", "gap.txt", "gap.shp"});
    EXPECT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_EQ(skipped.err.find("cut"), std::string::npos) << skipped.err;
    const StoredTable gap = ReadStored(ReadFile(Path("gap.dbf")));
    EXPECT_EQ(gap.widths, std::vector<int>{10});
    ASSERT_EQ(gap.records.size(), 2u);
    EXPECT_EQ(gap.records[1][0], "abcdefghij");
}

// A table whose first MiB is ASCII is read as UTF-8 until a Mac Roman line
// comes late; the run then begins again converting it, and the widths are
// measured again in the converted bytes (ü is one byte in the table and two
// in the set).
TEST_F(ConvertTest, FitMeasuresAgainWhereALateLineChangesTheCharacterSet) {
    const std::string mac =
        ReadFile(std::string(VARNOKE_CHARSET_FIXTURES) + "/macroman-cr.txt"); // CR line ends
    const std::size_t headerEnd = mac.find('\r') + 1;
    std::string late = mac.substr(0, headerEnd);
    for (int i = 0; i < 40000; ++i) {
        late += "plain" + std::to_string(100000 + i) + "\tstreet\t1.5\t2.5\t3\tnote\r";
    }
    late += mac.substr(headerEnd);
    Write("early.txt", mac);
    Write("late.txt", late);
    for (const char* name : {"early", "late"}) {
        const ProcessResult run = Run({"--string-width", "fit", "-x", "EAST", "-y", "NORTH",
                                       std::string(name) + ".txt", std::string(name) + ".shp"});
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.err, "") << name;
        EXPECT_EQ(ReadFile(Path(std::string(name) + ".cpg")), "UTF-8") << name;
    }
    const StoredTable early = ReadStored(ReadFile(Path("early.dbf")));
    const StoredTable converted = ReadStored(ReadFile(Path("late.dbf")));
    // NAME, ADDRESS, DEPTH and REMARK: 22, 34, 5 and 26 bytes in Mac Roman.
    EXPECT_EQ(early.widths, (std::vector<int>{24, 35, 5, 33}));
    EXPECT_EQ(converted.widths, early.widths);
    ASSERT_EQ(early.records.size(), 8u);
    ASSERT_EQ(converted.records.size(), 40008u);
    for (std::size_t r = 0; r < early.records.size(); ++r) {
        EXPECT_EQ(converted.records[40000 + r], early.records[r]) << "record " << r;
    }
    EXPECT_EQ(early.records[0][0], Padded("M\xC3\xBCller-Stra\xC3\x9F"
                                          "e 7",
                                          24));
}

// A decimal comma that shows only past the table's first MiB makes the run
// begin again; a value cut in the first pass is counted once, by the pass
// whose set is kept, fitted widths or not.
TEST_F(ConvertTest, ACutIsCountedOnceWhereTheRunBeginsAgain) {
    std::string table = "NAME\tEAST\tNORTH\tDEPTH\n" + k300 + "\t1\t2\t3\n";
    for (int i = 0; i < 120000; ++i) { // 1.5 MB
        table += "n" + std::to_string(i) + "\t1\t2\t3\n";
    }
    table += "late\t1\t2\t12,5\n";
    Write("in.txt", table);
    const std::pair<const char*, int> widths[] = {{"250", 250}, {"fit", 254}};
    for (const auto& [width, stored] : widths) {
        const std::string out = std::string("out-") + width + ".shp";
        const ProcessResult run = Run(
            {"--string-width", width, "-x", "EAST", "-y", "NORTH", "-f", "DEPTH", "in.txt", out});
        EXPECT_EQ(run.status, 0) << width;
        EXPECT_EQ(run.err, "NAME: 1 value was cut to the column's " + std::to_string(stored) +
                               " bytes, on line 2.\n")
            << width;
        const StoredTable set = ReadStored(ReadFile(Path(std::string("out-") + width + ".dbf")));
        ASSERT_EQ(set.records.size(), 120002u) << width;
        EXPECT_EQ(set.records[0][0], std::string(static_cast<std::size_t>(stored), 'x')) << width;
        // DEPTH, read with the comma the whole table shows.
        EXPECT_EQ(set.records[120001][1], "       12.50000000") << width;
    }
}

TEST_F(ConvertTest, AWidthNoColumnHoldsIsACommandLineError) {
    Write("in.txt", "NAME\tEAST\n");
    for (const char* width : {"0", "255", "-3", "wide"}) {
        const ProcessResult run = Run({"--string-width", width, "in.txt", "out.shp"});
        EXPECT_EQ(run.status, 2) << width;
        EXPECT_EQ(run.err, std::string("varnoke-convert: --string-width ") + width +
                               ": give fit or a width from 1 to 254\nRun with --help for more "
                               "information.\n");
    }
    const ProcessResult list = Run({"--list", "--string-width", "fit", "in.txt"});
    EXPECT_EQ(list.status, 2);
    EXPECT_EQ(list.err, "varnoke-convert: --list takes INPUT alone\nRun with --help for more "
                        "information.\n");
    EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
}

} // namespace
} // namespace varnoke::test
