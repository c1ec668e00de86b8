// The widths of a run's String columns: fixed, or fitted to the longest
// value as stored; either way the table holds the bytes the shapefile
// library writes for that layout.
#include <varnoke/engine.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <shapefil.h>

#include "ShapeSet.h"
#include "TempDir.h"
#include "run/PassReport.h"
#include "run/RecordLayout.h"
#include "run/RunNotes.h"
#include "run/TableForm.h"
#include "text/Charset.h"

namespace varnoke::test {
namespace {

// One input table and what must come of it: the options for the run, its outcome, and the widths
// and values from which the reference table is built.
struct WidthCase {
    const char* name;
    std::string table; // header NAME, EAST, NORTH, NOTE
    TableFormat format;
    StringWidths widths;
    // Left at 0 in the Fit cases, where the test doesn't pass it on.
    int width;                                               // with Fixed
    RunOutcome outcome;                                      // Completed or Stopped
    int nameWidth;                                           // the columns' widths
    int noteWidth;                                           //
    std::vector<std::pair<std::string, std::string>> stored; // NAME and NOTE as stored
};

// GoogleTest finds this by argument type; without it a failure would show the struct as raw bytes.
void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << c.name;
}

// This and `k300` must stay above `kCases`, which copies them while the file's globals are
// initialized in order of definition.
const std::string kMuehle = "M\xC3\xBChle"; // 6 bytes in UTF-8
// Longer than the 254 bytes at which the Fit cases expect a column to end.
const std::string k300(300, 'w');

// `text` in UTF-16LE with its byte-order mark; `text` is ASCII or holds ü.
std::string Utf16(const std::string& text) {
    // The mark FF FE says the low byte of each unit comes first, so the units below are written in
    // that order.
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The two UTF-8 bytes of ü become the single unit FC 00. The length 2 is given because a
        // plain literal would end at its zero byte. At the last byte `compare` sees just that
        // byte, so it can't match.
        if (text.compare(i, 2, "\xC3\xBC") == 0) {
            out += std::string("\xFC\0", 2);
            // Passes over the second byte of ü, which would otherwise come out as a unit of its
            // own.
            ++i;
        } else {
            // An ASCII byte is its own low byte with a zero above it: 'M' becomes 4D 00.
            out += text[i];
            out += '\0';
        }
    }
    return out;
}

// In "Fit" the longest NAME is Mühle with 6 bytes and the longest NOTE is yy with 2. The stopping
// case has a third line with too few cells, so the 300-byte values after it must not widen the
// columns: abc gives 3 and x gives 1. In the UTF-16 case Mühle takes 10 bytes in the input but 6
// as stored, and 6 is the width.
const WidthCase kCases[] = {
    {"Fit",
     "NAME\tEAST\tNORTH\tNOTE\na\t1\t2\tx\n" + kMuehle + "\t3\t4\tyy\nabc\t5\t6\tz\n",
     {},
     StringWidths::Fit,
     0,
     RunOutcome::Completed,
     6,
     2,
     {{"a", "x"}, {kMuehle, "yy"}, {"abc", "z"}}},
    {"FitAnEmptyColumnIsOneByte",
     "NAME\tEAST\tNORTH\tNOTE\na\t1\t2\t\nbb\t3\t4\t\n",
     {Separator::Tab, true, false},
     StringWidths::Fit,
     0,
     RunOutcome::Completed,
     2,
     1,
     {{"a", ""}, {"bb", ""}}},
    {"FitAtMostWhatAColumnHolds",
     "NAME\tEAST\tNORTH\tNOTE\n" + k300 + "\t1\t2\tx\n",
     {},
     StringWidths::Fit,
     0,
     RunOutcome::Completed,
     254,
     1,
     {{std::string(254, 'w'), "x"}}},
    {"FitUpToTheStoppingLine",
     "NAME\tEAST\tNORTH\tNOTE\nabc\t1\t2\tx\nstop\t3\n" + k300 + "\t5\t6\t" + k300 + "\n",
     {},
     StringWidths::Fit,
     0,
     RunOutcome::Stopped,
     3,
     1,
     {{"abc", "x"}}},
    {"FitQuotedCells",
     "NAME,EAST,NORTH,NOTE\n\"two\nlines\",1,2,\"a \"\"b\"\"\"\n",
     FormatFor(Separator::Comma),
     StringWidths::Fit,
     0,
     RunOutcome::Completed,
     9,
     5,
     {{"two\nlines", "a \"b\""}}},
    {"FitInTheBytesAsStored",
     Utf16("NAME\tEAST\tNORTH\tNOTE\r\n" + kMuehle + "\t1\t2\tx\r\n"),
     {},
     StringWidths::Fit,
     0,
     RunOutcome::Completed,
     6,
     1,
     {{kMuehle, "x"}}},
    {"Fixed",
     "NAME\tEAST\tNORTH\tNOTE\n0123456789abcdef\t1\t2\tx\n",
     {},
     StringWidths::Fixed,
     12,
     RunOutcome::Completed,
     12,
     12,
     {{"0123456789ab", "x"}}},
};

// Takes the parameter through `WithParamInterface` because `TempDirTest` is already a fixture;
// `TestWithParam` would bring in a second `Test` base.
class StringWidthTest : public TempDirTest, public ::testing::WithParamInterface<WidthCase> {};

// Converts the case's table, then writes the expected values with the shapefile library into
// columns of the expected widths. A wrong width shows in the field descriptors and the record
// length, a wrong value in the records.
TEST_P(StringWidthTest, TheTableIsTheLibrarysOwnForThatLayout) {
    const WidthCase& c = GetParam();
    RunOptions options;
    options.format = c.format;
    options.stringWidths = c.widths;
    // A Fit run keeps the default `stringWidth`, so its widths have to come from the values.
    if (c.widths == StringWidths::Fixed) {
        options.stringWidth = c.width;
    }
    // EAST and NORTH become the points' coordinates and get no table column, which is why the
    // reference has two fields for four input columns.
    const RunResult result = RunConversion(
        {.output = Path("out.shp"),
         .input = Write("in.txt", c.table),
         .fields = MakeFields({{"NAME", "S"}, {"EAST", "X"}, {"NORTH", "Y"}, {"NOTE", "S"}}),
         .options = options},
        Recorder());
    ASSERT_EQ(result.outcome, c.outcome);
    EXPECT_TRUE(messages.empty());

    // The code page affects the header's language byte, so the reference has to be created with
    // the one that matches the run's output.
    DBFHandle reference = DBFCreateEx(Path("ref.dbf").c_str(), "UTF-8");
    ASSERT_NE(reference, nullptr);
    DBFAddField(reference, "NAME", FTString, c.nameWidth, 0);
    DBFAddField(reference, "NOTE", FTString, c.noteWidth, 0);
    for (std::size_t r = 0; r < c.stored.size(); ++r) {
        const int record = static_cast<int>(r);
        // The library appends when the record number equals the current count, so records must be
        // written in rising order from 0. It pads short values with blanks to the column's width.
        DBFWriteStringAttribute(reference, record, 0, c.stored[r].first.c_str());
        DBFWriteStringAttribute(reference, record, 1, c.stored[r].second.c_str());
    }
    // Closing writes out the last record and the final record count, so it must come before the
    // file is read.
    DBFClose(reference);
    const std::string ours = Read(Path("out.dbf"));
    const std::string theirs = Read(Path("ref.dbf"));
    // For "Fit" both are 125 bytes: a header of 32 + 2 * 32 + 1, three records of 1 + 6 + 2, and
    // the end-of-file mark.
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_EQ(ours.substr(4), theirs.substr(4)); // all but the version and the date
}

INSTANTIATE_TEST_SUITE_P(Widths, StringWidthTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tries zero, a negative width and the first one above the maximum. Each must give one message and
// leave the folder with just the input, so the refusal leaves no part of an output set behind.
TEST_F(TempDirTest, AWidthNoColumnHoldsIsRefused) {
    for (const int width : {0, -1, kMaxStringWidth + 1}) {
        // The recorder appends, so without this a round would also see the messages of the rounds
        // before it.
        messages.clear();
        RunOptions options;
        options.stringWidth = width;
        const RunResult result =
            RunConversion({.output = Path("out.shp"),
                           .input = Write("in.txt", "NAME\tEAST\tNORTH\na\t1\t2\n"),
                           .fields = MakeFields({{"NAME", "S"}, {"EAST", "X"}, {"NORTH", "Y"}}),
                           .options = options},
                          Recorder());
        EXPECT_EQ(result.outcome, RunOutcome::Refused) << width;
        EXPECT_EQ(messages, std::vector<std::string>{msg::kCannotCreateField}) << width;
        EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"}) << width;
    }
}

// The note on a .dbf past 2 GB, from the size its records make: past it
// with the default widths, it names the fitted widths in the words the
// caller gave; with them fitted it has nothing more to offer.
struct LargeCase {
    const char* name;
    long points;
    StringWidths widths;
    std::string fitWords; // ChoiceWords::fittedWidths; empty for the default
    std::string note;     // empty for none
};

void PrintTo(const LargeCase& c, std::ostream* os) {
    *os << c.name;
}

// The part all the notes share; the cases differ in what follows it.
const std::string kLargeNote =
    "The .dbf is larger than 2 GB: many programs read such a table only in part, or not at all";

// The benchmark's columns: 537-byte records, a table of 162 + 537 N bytes,
// which passes 2^31 - 1 bytes at 3,999,039 points.
const LargeCase kLargeCases[] = {
    {"Past",
     4200000,
     StringWidths::Fixed,
     {},
     kLargeNote + "; with varnoke-convert --string-width fit its text columns are only as wide "
                  "as their longest values."},
    {"PastInTheCallersWords", 3999039, StringWidths::Fixed,
     "\"Text columns: As wide as their longest value\"",
     kLargeNote + "; with \"Text columns: As wide as their longest value\" its text columns are "
                  "only as wide as their longest values."},
    {"PastWithFittedWidths", 3999039, StringWidths::Fit, {}, kLargeNote + "."},
    {"AtTheLimit", 3999038, StringWidths::Fixed, {}, {}},
};

class LargeTableNoteTest : public ::testing::TestWithParam<LargeCase> {};

// Fills the sources of the notes by hand, so the size comes from a record count and a record
// length and no table of 2 GB has to be written.
TEST_P(LargeTableNoteTest, NamesTheFittedWidthsWhereTheyWouldHelp) {
    const LargeCase& c = GetParam();
    const FieldList fields = MakeFields({{"ID", "I"},
                                         {"EAST", "X"},
                                         {"NORTH", "Y"},
                                         {"NAME", "S"},
                                         {"DEPTH", "F"},
                                         {"REMARK", "S"}});
    const RunColumns columns(fields, false);
    RunOptions options;
    options.stringWidths = c.widths;
    if (!c.fitWords.empty()) {
        options.words.fittedWidths = c.fitWords;
    }
    TableForm form;
    form.text.charset = Utf8Charset();
    RecordLayout layout;
    layout.plans.resize(fields.size());
    // The deletion mark, then ID, NAME, DEPTH and REMARK; the coordinates take no room. That makes
    // 537 bytes, so 3,999,038 points give 2,147,483,568 bytes, just within 2^31 - 1, and one more
    // point passes it.
    layout.recordLength = 1 + 18 + 250 + 18 + 250;
    PassReport report;
    report.recordCount = c.points;
    report.cuts.resize(fields.size());
    const std::string skipped;
    std::vector<std::string> notes;
    std::vector<Hint> hints;
    AddNotes(NoteSources{columns, options, form, form.format, layout, report, skipped}, notes,
             hints);
    // No note means an empty list, not a list holding one empty text.
    const std::vector<std::string> expected =
        c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note};
    EXPECT_EQ(notes, expected);
}

INSTANTIATE_TEST_SUITE_P(Widths, LargeTableNoteTest, ::testing::ValuesIn(kLargeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varnoke::test
