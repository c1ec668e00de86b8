// Dividing records into cells by the formats other than plain TABs: other
// separators, empty cells, quoted cells; and finding where a quoted cell
// that holds line breaks ends.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "TempDir.h"
#include "input/LineReader.h"
#include "table/Cells.h"

namespace varnoke::test {
namespace {

struct SplitCase {
    // Becomes part of the generated test's name, so it must be unique in the list below and hold
    // only ASCII letters and digits.
    const char* name;
    std::string record;
    TableFormat format;
    std::vector<std::string> cells;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr TableFormat kCsv = FormatFor(Separator::Comma);
// The first flag keeps empty cells and the second reads quotes. A record of a, TAB, TAB, c is
// three cells under kTabEmpty and two under kTabQuotes.
constexpr TableFormat kTabEmpty{Separator::Tab, true, false};
constexpr TableFormat kTabQuotes{Separator::Tab, false, true};

class SplitCellsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCellsTest, GivesTheCells) {
    const SplitCase& c = GetParam();
    std::vector<std::string_view> views;
    // As many bytes as the record has: SplitCells gets a bare pointer without a size, and cells
    // only get shorter when their quotes are taken off.
    std::string unquoted(c.record.size(), '\0');
    // 100 is more cells than any case holds, so the limit cuts nothing short here.
    SplitCells(c.record, c.format, 100, views, unquoted.data());
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.cells);
    // The count comes from a separate call and must agree with the split for every format.
    EXPECT_EQ(CountCells(c.record, c.format), c.cells.size());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SplitCellsTest,
    ::testing::Values(
        SplitCase{"TabsEmptyCells", "a\t\tc", kTabEmpty, {"a", "", "c"}},
        SplitCase{"TabsAtBothEnds", "\ta\t", kTabEmpty, {"", "a", ""}},
        SplitCase{"TabsCollapsedWithQuotes", "\t\"a\tb\"\t\tc\t", kTabQuotes, {"a\tb", "c"}},
        SplitCase{
            "QuotesKeptWithoutTheOption", "\"a\"\t\t\"b\"", kTabEmpty, {"\"a\"", "", "\"b\""}},
        SplitCase{"Comma", "a,b,,d,", kCsv, {"a", "b", "", "d", ""}},
        SplitCase{"QuotedSeparator", "\"a, b\",c", kCsv, {"a, b", "c"}},
        SplitCase{"DoubledQuote", "\"say \"\"hi\"\"\",x", kCsv, {"say \"hi\"", "x"}},
        SplitCase{"EmptyQuoted", "\"\",\"\"\"\"", kCsv, {"", "\""}},
        SplitCase{"LineBreakInside", "\"two\nlines\",2", kCsv, {"two\nlines", "2"}},
        SplitCase{"QuoteInsideACell", "5\"3,x", kCsv, {"5\"3", "x"}},
        SplitCase{"TextAfterTheClosingQuote", "\"a\"b,c", kCsv, {"ab", "c"}},
        SplitCase{"OpenQuoteRunsToTheEnd", "a,\"b,c", kCsv, {"a", "b,c"}},
        SplitCase{"Semicolon", "\"12,5\";3,25", FormatFor(Separator::Semicolon), {"12,5", "3,25"}},
        SplitCase{"Pipe", "a|\"|\"|", FormatFor(Separator::Pipe), {"a", "|", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitCellsTest, StopsOneCellPastTheLimit) {
    std::vector<std::string_view> views;
    std::string unquoted(9, '\0');
    // Five cells against a limit of 3: exactly three views must come back.
    SplitCells("a,b,c,d,e", kCsv, 3, views, unquoted.data());
    EXPECT_EQ(views.size(), 3U);
}

struct QuoteCase {
    std::string line;
    bool openBefore;
    bool openAfter;
};

// openBefore is the state the previous line left. In "a"",b the doubled quote is text, so the cell
// stays open; a third quote closes it. In x"y the quote opens nothing, as the cell began without
// one.
TEST(QuoteOpenAfterTest, FollowsTheQuotesOverTheLine) {
    const QuoteCase cases[] = {
        {"a,b", false, false},         {"\"a,b", false, true},       {"\"a\"\",b", false, true},
        {"\"a\"\"\",b", false, false}, {"x\"y,z", false, false},     {"end\",z", true, false},
        {"still inside", true, true},  {"\"\"\"\",\"", false, true}, {"\",\"", true, true},
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(QuoteOpenAfter(c.line, ',', c.openBefore), c.openAfter) << c.line;
    }
}

// A quoted cell that is never closed ends its record once the record has
// run kRecordBytes past its first line, not at the table's end: the lines
// after it are records of their own.
TEST_F(TempDirTest, AnOpenQuoteEndsItsRecordAtTheBound) {
    std::string table = "B\t3\t\"open\n";
    // With its line break each line takes 2048 bytes. It holds no quote, so nothing in it can
    // close the open cell.
    const std::string line(2047, 'x');
    const int lines = 2048; // 4 MiB past the first line
    for (int i = 0; i < lines; ++i) {
        table += line + "\n";
    }
    table += "C\t5\t6\n";
    LineReader input;
    ASSERT_TRUE(input.Open(Write("in.txt", table), DefaultFileOps()));
    ASSERT_TRUE(input.Rewind(TextLayout{}));
    RecordReader records(input, kTabQuotes);
    TableRecord record;
    ASSERT_TRUE(records.Next(record));
    EXPECT_TRUE(record.open);
    EXPECT_EQ(record.firstLine, 1);
    // A record ends only after a whole line, so it may pass the bound by at most one line and its
    // break, 2048 bytes.
    EXPECT_GT(record.text.size(), record.firstLength + kRecordBytes);
    EXPECT_LE(record.text.size(), record.firstLength + kRecordBytes + line.size() + 1);
    // Must be read before the next call: here it counts just the lines joined into the first
    // record.
    const long joined = records.Lines();
    ASSERT_TRUE(records.Next(record));
    EXPECT_EQ(record.firstLine, joined + 1);
    EXPECT_EQ(record.text, line);
    EXPECT_FALSE(record.open);
    std::string_view last;
    while (records.Next(record)) {
        last = record.text;
    }
    EXPECT_EQ(last, "C\t5\t6");
    // The opening line, 2048 filler lines and the last line: 2050.
    EXPECT_EQ(records.Lines(), lines + 2);
}

} // namespace
} // namespace varnoke::test
