// Reading numbers as spreadsheets write them: the decimal mark a column's
// tokens show, exponents, and values too big for their column.
#include <varnoke/shapeio.h>
#include <varnoke/values.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "text/Charset.h"
#include "values/NumberSymbols.h"

namespace varnoke::test {
namespace {

constexpr DecimalMark P = DecimalMark::Point;
constexpr DecimalMark C = DecimalMark::Comma;
// Expected coordinate of tokens whose number overflows a double, such as "1e999999999" or a one
// with 400 zeros behind it. The numeric columns are blank for these, and IsPlaceable has to refuse
// them.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives the evidence a readable name, so that a failing EXPECT_STREQ prints "Comma" against
// "Point" and not two bare enum values. The names are string literals, so the returned pointers
// stay valid.
const char* Name(MarkEvidence evidence) {
    switch (evidence) {
    case MarkEvidence::None:
        return "None";
    case MarkEvidence::Comma:
        return "Comma";
    case MarkEvidence::Point:
        return "Point";
    }
    // Reached only by a value that is none of the three enumerators. As the switch has no default
    // label, a compiler that checks switches over enums can report an enumerator added later
    // without a name here.
    return "?";
}

// A token tells its mark when it can be read one way only. In "1,234.5" the last mark is the
// decimal one, and in "12,345,678" the repeated comma can only group thousands, so both show the
// point. "1,234" could be a group or three decimals and shows nothing. "1234,567" and "01,234" do
// show the comma, because no thousands group follows four digits or a leading zero.
TEST(EvidenceOf, ShowsTheDecimalMarkOnlyWhereTheTokenTellsIt) {
    const std::pair<std::string, MarkEvidence> cases[] = {
        // Written with the decimal point.
        {"12.5", MarkEvidence::Point},
        {"0.125", MarkEvidence::Point},
        {"600000.123", MarkEvidence::Point},
        {"-12.5", MarkEvidence::Point},
        {".5", MarkEvidence::Point},
        {"5.", MarkEvidence::Point},
        {"1.2345", MarkEvidence::Point},
        {"1,234.5", MarkEvidence::Point},
        {"1,234.", MarkEvidence::Point},
        {"12,345,678", MarkEvidence::Point},
        {"12,345,678.9", MarkEvidence::Point},
        {"-1,234.5", MarkEvidence::Point},
        {"+1,234.5", MarkEvidence::Point},
        // Written with the decimal comma.
        {"12,5", MarkEvidence::Comma},
        {"0,125", MarkEvidence::Comma},
        {"127,0234", MarkEvidence::Comma},
        {"-600000,123", MarkEvidence::Comma},
        {"452371,125", MarkEvidence::Comma},
        {"-46,6340", MarkEvidence::Comma},
        {",5", MarkEvidence::Comma},
        {"5,", MarkEvidence::Comma},
        {"1,2345", MarkEvidence::Comma},
        {"1234,567", MarkEvidence::Comma},
        {"01,234", MarkEvidence::Comma},
        {"1.234,56", MarkEvidence::Comma},
        {"1.234,", MarkEvidence::Comma},
        {"1.234.567,8", MarkEvidence::Comma},
        {"1.234.567", MarkEvidence::Comma},
        {"+12,5", MarkEvidence::Comma},
        {" 12,5  ", MarkEvidence::Comma},
        // Either: thousands groups of one mark, or no mark at all.
        {"1,234", MarkEvidence::None},
        {"1,250", MarkEvidence::None},
        {"-1,250", MarkEvidence::None},
        {"1.234", MarkEvidence::None},
        {"-999.000", MarkEvidence::None},
        {"1234", MarkEvidence::None},
        {"0", MarkEvidence::None},
        {"-7", MarkEvidence::None},
        // Blanks and no-break spaces group thousands before the decimal mark.
        {"1 234,5", MarkEvidence::Comma},
        {"12 345,25", MarkEvidence::Comma},
        {"1 234 567,891", MarkEvidence::Comma},
        {"-1 234.5", MarkEvidence::Point},
        {"1\xC2\xA0"
         "234,5",
         MarkEvidence::Comma},
        {"1\xE2\x80\xAF"
         "234.5",
         MarkEvidence::Point},
        {"1 234", MarkEvidence::None},
        {"1 234 567", MarkEvidence::None},
        {"1 23,5", MarkEvidence::None},
        {"1234 567,5", MarkEvidence::None},
        {"1  234,5", MarkEvidence::None},
        {"1.234 567", MarkEvidence::None},
        {"1 234,5 6", MarkEvidence::None},
        {"1 5 30.6", MarkEvidence::None},
        {"1 5E3", MarkEvidence::None},
        // Exponents: the mantissa's one mark is a decimal mark.
        {"1.5E-05", MarkEvidence::Point},
        {"2.3e+11", MarkEvidence::Point},
        {"1.234E5", MarkEvidence::Point},
        {"1,5E-05", MarkEvidence::Comma},
        {"-1,5e3", MarkEvidence::Comma},
        {"1,234E+05", MarkEvidence::Comma},
        {"-4E3", MarkEvidence::None},
        {"1,234.5E3", MarkEvidence::None},
        {"1,5E", MarkEvidence::None},
        {"1,5E+", MarkEvidence::None},
        {"1,5Ex", MarkEvidence::None},
        {"1,5E5,5", MarkEvidence::None},
        {",E5", MarkEvidence::None},
        {"e5", MarkEvidence::None},
        // Marks no number is written with, and no numbers at all.
        {"1.2.3", MarkEvidence::None},
        {"1,2,3", MarkEvidence::None},
        {"1,23.4", MarkEvidence::None},
        {"12.5,3", MarkEvidence::None},
        {"1,234,", MarkEvidence::None},
        {"1,234.5.6", MarkEvidence::None},
        {"1.234,5,6", MarkEvidence::None},
        {"0,123.5", MarkEvidence::None},
        {"12,5 m", MarkEvidence::None},
        {"- 12,5", MarkEvidence::None},
        {"--12,5", MarkEvidence::None},
        {"n/a", MarkEvidence::None},
        {"abc", MarkEvidence::None},
        {"2020-01-05", MarkEvidence::None},
        {"", MarkEvidence::None},
        {"   ", MarkEvidence::None},
        {"-", MarkEvidence::None},
        {".", MarkEvidence::None},
        {",", MarkEvidence::None},
    };
    // The token is printed between quotes because some cases are empty, blank or padded, and would
    // otherwise be hard to make out in a failure message.
    for (const auto& [token, evidence] : cases) {
        EXPECT_STREQ(Name(EvidenceOf(token)), Name(evidence)) << '"' << token << '"';
    }
}

// One column with all that its tally must come to. Tokens and values run in parallel: values[i] is
// what tokens[i] gives under the mark decided for the whole column, which need not be the mark the
// token itself shows.
struct ColumnCase {
    const char* label;
    std::vector<std::string> tokens; // lines 2, 3, ... of the table
    DecimalMark mark;
    // Zero means that no token of the column shows the comma, and the same goes for the point
    // below.
    long firstCommaLine;
    long firstPointLine;
    std::vector<double> values; // each token read with the decided mark
};

TEST(MarkTally, DecidesEachColumnOverAllItsLines) {
    const ColumnCase cases[] = {
        {"Western",
         {"1,234.5", "12.5", "1,250", "7", "-0.125"},
         P,
         0,
         2,
         {1234.5, 12.5, 1250, 7, -0.125}},
        {"German",
         {"1.234,56", "12,5", "1,250", "7", "1.234"},
         C,
         2,
         0,
         {1234.56, 12.5, 1.25, 7, 1234}},
        {"German coordinates", {"13,3777", "-46,6340"}, C, 2, 0, {13.3777, -46.634}},
        {"German exponents", {"1,5E-05", "2,3E+11", "-4E3"}, C, 2, 0, {1.5e-5, 2.3e11, -4000}},
        {"mixed: read with the point",
         {"1,250", "12,5", "3", "0.125", "1,5"},
         P,
         3,
         5,
         {1250, 125, 3, 0.125, 15}},
        {"thousands groups after a decimal comma",
         {"12,5", "12,345,678"},
         P,
         2,
         3,
         {125, 12345678}},
        {"only 1,250: no evidence", {"1,250", "2,500", "-3,125"}, P, 0, 0, {1250, 2500, -3125}},
        {"only 1.250: no evidence", {"1.250", "2.500"}, P, 0, 0, {1.25, 2.5}},
        {"no numbers", {"n/a", "", "-"}, P, 0, 0, {0, 0, 0}},
    };
    for (const ColumnCase& c : cases) {
        MarkTally tally;
        // Counting from 2 matches the expected lines of the cases and keeps clear of zero, which
        // stands for no line at all.
        long line = 2;
        for (const std::string& token : c.tokens) {
            tally.Add(EvidenceOf(token), line++);
        }
        EXPECT_EQ(tally.Decide(), c.mark) << c.label;
        EXPECT_EQ(tally.firstCommaLine, c.firstCommaLine) << c.label;
        EXPECT_EQ(tally.firstPointLine, c.firstPointLine) << c.label;
        // A column conflicts exactly when it has a first line for both kinds, whichever mark
        // Decide then settles on.
        EXPECT_EQ(tally.Conflicting(), c.firstCommaLine != 0 && c.firstPointLine != 0) << c.label;
        for (std::size_t i = 0; i < c.tokens.size(); ++i) {
            // One character more than the token is the room the number readers are given for their
            // working copy. The results are compared exactly, not within a tolerance.
            std::vector<char> scratch(c.tokens[i].size() + 1);
            EXPECT_EQ(NumberValue(c.tokens[i], tally.Decide(), scratch.data()), c.values[i])
                << c.label << ": " << c.tokens[i];
        }
    }
}

// Later tokens of a kind already seen must not move its line: the comma on 9 leaves 7 in place and
// the point on 13 leaves 12. These are the lines where each mark first turned up.
TEST(MarkTally, KeepsTheFirstLineOfEachKindAndSettlesWhenBothAreSeen) {
    MarkTally tally;
    tally.Add(MarkEvidence::None, 2);
    tally.Add(MarkEvidence::Comma, 7);
    // The comma alone settles nothing, since a later point would still overturn the decision. Once
    // both kinds have a line, neither the lines nor the choice of the point can change any more.
    EXPECT_FALSE(tally.Settled());
    tally.Add(MarkEvidence::Comma, 9);
    tally.Add(MarkEvidence::Point, 12);
    tally.Add(MarkEvidence::Point, 13);
    EXPECT_EQ(tally.firstCommaLine, 7);
    EXPECT_EQ(tally.firstPointLine, 12);
    EXPECT_TRUE(tally.Conflicting());
    EXPECT_TRUE(tally.Settled());
    EXPECT_EQ(tally.Decide(), P);
}

TEST(MarkTally, SkipsOnlyTokensThatCannotChangeIt) {
    // Every token of up to six characters of digits, marks, a sign, an
    // exponent and a blank, against a tally that has seen the point, the
    // comma, or neither: a token skipped would have changed nothing.
    const std::string alphabet = "10,.-e ";
    // The empty token is the seed from which the longer ones are built. Seven characters and
    // lengths from 0 to 6 give 1 + 7 + 49 + 343 + 2401 + 16807 + 117649 = 137257 tokens.
    std::vector<std::string> tokens{""};
    // Each round extends the tokens of the previous length, which lie between from and to. For
    // length 1 that is the empty token at index 0, for length 2 the seven tokens at indexes 1 to
    // 7.
    for (std::size_t length = 1, from = 0; length <= 6; ++length) {
        // The end is taken before the round adds anything. Testing against tokens.size() instead
        // would make the loop chase its own additions and never finish.
        const std::size_t to = tokens.size();
        for (std::size_t t = from; t < to; ++t) {
            for (const char c : alphabet) {
                // The tokens are reached by index because push_back may move the vector's storage,
                // which would leave iterators and references into it dangling.
                tokens.push_back(tokens[t] + c);
            }
        }
        // The tokens added in this round start where the old ones ended, so they are the ones the
        // next round extends.
        from = to;
    }
    MarkTally point;
    point.Add(MarkEvidence::Point, 2);
    MarkTally comma;
    comma.Add(MarkEvidence::Comma, 2);
    // Ample for these tokens: the longest has six characters, and the other tests get by with the
    // token's length plus one.
    std::vector<char> scratch(16);
    for (const MarkTally& seen : {point, comma, MarkTally{}}) {
        for (const std::string& token : tokens) {
            // The promise runs one way. A token that MayChange turns down must leave the tally as
            // it was, while one it lets through may turn out to change nothing. A true answer
            // costs a needless Add, a wrong false would lose evidence.
            if (!seen.MayChange(token)) {
                MarkTally added = seen;
                added.Add(ShapeOf(token), token, 3);
                ASSERT_EQ(added.firstCommaLine, seen.firstCommaLine) << token;
                ASSERT_EQ(added.firstPointLine, seen.firstPointLine) << token;
                // A lone group counts while the column shows no mark.
                ASSERT_TRUE(added.firstLoneLine == seen.firstLoneLine || seen.Shows()) << token;
            }
            // The marks counted while the token is read as a number, with
            // either mark and by every reader, say the same.
            for (const DecimalMark mark : {P, C}) {
                MarksSeen marks;
                NumberValue(token, mark, scratch.data(), &marks);
                // The two overloads must agree whichever mark the token was read with: one looks
                // at the token itself, the other goes by the marks that NumberValue noted on its
                // way through. A caller that reads the number anyway can then use the second and
                // need not scan the token again.
                ASSERT_EQ(seen.MayChange(token, marks), seen.MayChange(token)) << token;
                for (const FieldKind kind : {FieldKind::Integer, FieldKind::Float}) {
                    char out[18];
                    // Cleared before each reader, so that marks noted by the one before cannot
                    // make up for some this one fails to note.
                    marks = MarksSeen{};
                    FormatColumnValue(kind, mark, token, 18, out, scratch.data(), &marks);
                    ASSERT_EQ(seen.MayChange(token, marks), seen.MayChange(token)) << token;
                }
            }
        }
    }
    EXPECT_FALSE(point.MayChange("12.5"));
    // "1.250" is a lone group and shows no mark. It cannot change a column that already shows the
    // point, but on the next line it can still change an empty tally, which keeps the first line
    // with a lone group.
    EXPECT_FALSE(point.MayChange("1.250"));
    EXPECT_TRUE(MarkTally{}.MayChange("1.250"));
    EXPECT_TRUE(point.MayChange("12,5"));
    // Two points can only group thousands, so this token shows the comma and brings a conflict
    // into a column of points. In the same way "12,345,678" shows the point to the column of
    // commas below.
    EXPECT_TRUE(point.MayChange("1.234.567"));
    EXPECT_FALSE(comma.MayChange("12,5"));
    EXPECT_TRUE(comma.MayChange("12,345,678"));
}

// A lone group is a number with a single mark, one to three digits before it without a leading
// zero, and exactly three after it. A sign or outer blanks do not matter. "1234,567" fails on its
// four leading digits, "0,125" on its zero, "1,23" on its two decimals, and "1,234E3" on its
// exponent. These give 0, as do blanks between the digits and tokens that are no numbers.
TEST(ShapeOf, NamesTheMarkOfALoneGroup) {
    const std::pair<std::string, char> cases[] = {
        {"1,234", ','},   {"1.234", '.'},  {"-1,250", ','}, {" 999.000 ", '.'}, {"+12,345", ','},
        {"123.456", '.'}, {"1234,567", 0}, {"0,125", 0},    {"12,345,678", 0},  {"1.234.567", 0},
        {"1,2345", 0},    {"1,23", 0},     {"1 234", 0},    {"1 234,567", 0},   {"1,234.5", 0},
        {"1,234E3", 0},   {"n/a", 0},      {"", 0},
    };
    for (const auto& [token, lone] : cases) {
        EXPECT_EQ(ShapeOf(token).lone, lone) << '"' << token << '"';
    }
}

// Fixed keeps the column's mark whatever the token shows, so "12.5" in a comma column is read with
// the comma. LoneGroups takes a lone group's mark for a thousands mark and so returns the other
// one: "1.234" needs the comma, "1,234" the point. ByCell follows the mark the token itself shows
// and falls back on the column's where it shows none, as with "1,250" and "n/a".
TEST(MarkFor, EachRuleTakesTheMarkItsCellsNeed) {
    const ColumnReading fixedComma{C, MarkRule::Fixed};
    const ColumnReading lonePoint{P, MarkRule::LoneGroups};
    const ColumnReading byCellPoint{P, MarkRule::ByCell};
    const ColumnReading byCellComma{C, MarkRule::ByCell};
    const struct {
        ColumnReading reading;
        const char* token;
        DecimalMark mark;
    } cases[] = {
        {fixedComma, "12.5", C},     {fixedComma, "1,250", C},    {lonePoint, "1.234", C},
        {lonePoint, "1,234", P},     {lonePoint, "12.5", P},      {lonePoint, "1.2.3", P},
        {lonePoint, "1.234.567", P}, {byCellPoint, "12,5", C},    {byCellPoint, "7.5", P},
        {byCellPoint, "1,250", P},   {byCellComma, "1,250", C},   {byCellComma, "7.5", P},
        {byCellComma, "1 234.5", P}, {byCellPoint, "1 234,5", C}, {byCellPoint, "n/a", P},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarkFor(c.reading, c.token), c.mark) << c.token;
    }
}

// A column's tally from its tokens, lines 2, 3, ...
MarkTally TallyOf(const std::vector<std::string>& tokens) {
    MarkTally tally;
    long line = 2;
    for (const std::string& token : tokens) {
        // This form of Add takes the token's shape along with the token, so lone groups are noted
        // too, where the form used above takes evidence alone.
        tally.Add(ShapeOf(token), token, line++);
    }
    return tally;
}

// Columns that show one mark decide, and if they agree the whole table is read with that mark,
// Integer columns included: beside "12,5", the Integer token "1.234" is 1234. If they disagree,
// each keeps its own mark and the undecided ones take the point. A column showing both marks has
// no say and is read cell by cell, with the table's mark as its fallback. Where nothing decides,
// an Integer column reads its lone groups as thousands.
TEST(DecideMarks, TheColumnsThatShowAMarkDecideForTheTable) {
    using V = TableMarks::Verdict;
    const ColumnReading fixedP{P, MarkRule::Fixed};
    const ColumnReading fixedC{C, MarkRule::Fixed};
    const struct {
        const char* label;
        std::vector<std::vector<std::string>> columns;
        // One flag for each column, in the order of columns and readings, telling whether it is an
        // Integer column. It matters where the table shows no mark: the same lone group is then
        // thousands in an Integer column but is read with the point elsewhere.
        std::vector<bool> integer;
        V verdict;
        std::vector<ColumnReading> readings;
    } cases[] = {
        {"decimal commas, and levels of three decimals",
         {{"12,5", "7,25"}, {"1,250", "2,375"}, {"1.234", "15.000"}},
         {false, false, true},
         V::Comma,
         {fixedC, fixedC, fixedC}},
        {"decimal points, and thousands commas",
         {{"12.5"}, {"1,250"}, {"1,234"}},
         {false, false, true},
         V::Point,
         {fixedP, fixedP, fixedP}},
        {"a column of both marks counts for nothing",
         {{"12,5", "7.5"}, {"1,250", "0,5"}},
         {false, false},
         V::Comma,
         {{C, MarkRule::ByCell}, fixedC}},
        {"only a column of both marks",
         {{"12,5", "7.5"}, {"1,250"}},
         {false, false},
         V::Mixed,
         {{P, MarkRule::ByCell}, fixedP}},
        {"columns that disagree keep their own",
         {{"12,5"}, {"1.5"}, {"1,250"}, {"1.234"}},
         {false, false, false, true},
         V::Disagree,
         {fixedC, fixedP, fixedP, fixedP}},
        {"nothing decides: an Integer's lone groups are thousands groups",
         {{"1,250"}, {"1.234"}, {"7"}},
         {false, true, false},
         V::None,
         {fixedP, {P, MarkRule::LoneGroups}, fixedP}},
        {"blanks group thousands before the decimal comma",
         {{"1 234,5"}, {"1,250"}},
         {false, false},
         V::Comma,
         {fixedC, fixedC}},
        {"no columns", {}, {}, V::None, {}},
    };
    for (const auto& c : cases) {
        std::vector<MarkTally> tallies;
        // The tallies are built in column order, because DecideMarks matches them with the integer
        // flags, and its readings with the columns, by position alone.
        for (const std::vector<std::string>& column : c.columns) {
            tallies.push_back(TallyOf(column));
        }
        const TableMarks marks = DecideMarks(tallies, c.integer);
        EXPECT_EQ(marks.verdict, c.verdict) << c.label;
        EXPECT_EQ(marks.readings, c.readings) << c.label;
    }
}

// Blanks between digits are dropped from the value wherever they stand; the plain flag tells
// whether they stood where a thousands separator belongs. "1 234,5" is a plain 1234.5, while "1 5
// 30.6" still gives 1530.6 but is not plain, and neither is "1234 567" with its four leading
// digits. Blanks around the number do no harm.
TEST(NumberValue, BlanksCountOnlyBetweenGroupsOfThree) {
    NumberSymbols cp1252; // the no-break space as the 125x code pages write it
    cp1252.Add(NumberSymbols::Space, "\xA0");
    const struct {
        std::string token;
        DecimalMark mark;
        // With a null pointer the no-break spaces are recognised in their UTF-8 form. A table in a
        // single-byte code page has to bring its own symbols, or the byte A0 is skipped like a
        // stray character and the number is not plain.
        const NumberSymbols* symbols;
        double value;
        bool plain;
    } cases[] = {
        {"1 234,5", C, nullptr, 1234.5, true},
        {"12 345,25", C, nullptr, 12345.25, true},
        {"-12 345 678.5", P, nullptr, -12345678.5, true},
        {" 12 ", P, nullptr, 12, true},
        {"1\xC2\xA0"
         "234,5",
         C, nullptr, 1234.5, true},
        {"1\xE2\x80\xAF"
         "234,5",
         C, nullptr, 1234.5, true},
        {"1\xA0"
         "234,5",
         C, &cp1252, 1234.5, true},
        {"1\xA0"
         "234,5",
         C, nullptr, 1234.5, false}, // A0 is no space in UTF-8
        {"1 5 30.6", P, nullptr, 1530.6, false},
        {"51 28 40", P, nullptr, 512840, false},
        {"1234 567", P, nullptr, 1234567, false},
        {"0 123", P, nullptr, 123, false},
        {"1 23", P, nullptr, 123, false},
        {"1 2345", P, nullptr, 12345, false},
        {"1  234", P, nullptr, 1234, false},
        {"- 12", P, nullptr, -12, false},
        {"12,123 456", C, nullptr, 12.123456, false},
        {"1 234,567.5", P, nullptr, 1234567.5, false}, // blanks and thousands marks
        {"1,234", P, nullptr, 1234, true},
    };
    std::vector<char> scratch(32);
    for (const auto& c : cases) {
        MarksSeen seen;
        EXPECT_EQ(NumberValue(c.token, c.mark, scratch.data(), &seen, c.symbols), c.value)
            << c.token;
        EXPECT_EQ(seen.plain, c.plain) << c.token;
        char out[18];
        // Cleared, so that the flag checked next comes from FormatColumnValue and is not the one
        // NumberValue left behind. Both ways of reading a token must judge its blanks alike.
        seen = MarksSeen{};
        FormatColumnValue(FieldKind::Float, c.mark, c.token, 18, out, scratch.data(), &seen,
                          c.symbols);
        EXPECT_EQ(seen.plain, c.plain) << c.token;
    }
}

// An Integer column cuts decimals off towards zero, and integral reports whether digits other than
// zero were lost. "12.0" stores 12 and stays integral, "12.9" stores 12 and does not. The exponent
// counts before the cut: "1.2345678E3" is 1234.5678, stores 1234 and loses digits, while
// "1.23457E+15" is a whole number. "n/a" stores 0 and stays integral, as it has no digits to lose.
TEST(FormatColumnValue, AnIntegerThatDropsDigitsIsNotIntegral) {
    const struct {
        const char* token;
        DecimalMark mark;
        const char* stored;
        bool integral;
    } cases[] = {
        {"12.9", P, "12", false},          {"12,9", C, "12", false},
        {"12.0", P, "12", true},           {"15.000", P, "15", true},
        {"1.234", C, "1234", true},        {"-0.5", P, "0", false},
        {"1.5E-05", P, "0", false},        {"1.23457E+15", P, "1234570000000000", true},
        {"1.2345678E3", P, "1234", false}, {"0.0", P, "0", true},
        {"1234", P, "1234", true},         {"n/a", P, "0", true},
    };
    std::vector<char> scratch(32);
    for (const auto& c : cases) {
        MarksSeen seen;
        char out[18];
        FormatColumnValue(FieldKind::Integer, c.mark, c.token, 18, out, scratch.data(), &seen);
        // The output has no terminating zero, so the string is built from exactly 18 characters.
        // The number stands at the right end of the field with blanks before it.
        EXPECT_EQ(std::string(out, 18), std::string(18 - std::strlen(c.stored), ' ') + c.stored)
            << c.token;
        EXPECT_EQ(seen.integral, c.integral) << c.token;
    }
}

// Works out the expected decimal degrees: 51, 28.5 and 0 give 51.475. The results are compared for
// exact equality, so regrouping this sum could change the last bit and fail correct readings. It
// takes no sign; southern and western cases negate the whole sum, as minutes and seconds count in
// the same direction as the degrees.
double Dms(double degrees, double minutes, double seconds) {
    return degrees + minutes / 60 + seconds / 3600;
}

// Each part needs its symbol, parts may be left out but not swapped, and only the last may have
// decimals, written with the given mark. Minutes and seconds stay below 60. The direction is a
// sign or one letter, before or after, but not two of them, and the letter must suit the axis: N
// and S for Y, E and W for X. The limits of 90 and 180 hold for the sum, so 90 degrees and 1
// second is refused.
TEST(ReadDegrees, ReadsDegreesMinutesAndSecondsAsDecimalDegrees) {
    const std::string deg = "\xC2\xB0";
    const std::string prime = "\xE2\x80\xB2";
    const std::string doublePrime = "\xE2\x80\xB3";
    const struct {
        std::string token;
        Axis axis;
        DecimalMark mark;
        std::optional<double> value;
    } cases[] = {
        {"51" + deg + "28'40\"N", Axis::Y, P, Dms(51, 28, 40)},
        {"33" + deg + "51'54,2\"S", Axis::Y, C, -Dms(33, 51, 54.2)},
        {"33" + deg + "51'54.2\"S", Axis::Y, P, -Dms(33, 51, 54.2)},
        {"151" + deg + "12'33.5\"E", Axis::X, P, Dms(151, 12, 33.5)},
        {"0" + deg + "7'39\"W", Axis::X, P, -Dms(0, 7, 39)},
        {"N 52" + deg + " 31' 12\"", Axis::Y, P, Dms(52, 31, 12)},
        {" W 3.5" + deg + " ", Axis::X, P, -3.5},
        {"-33" + deg + "51'", Axis::Y, P, -Dms(33, 51, 0)},
        {"51" + deg + "28.5'N", Axis::Y, P, Dms(51, 28.5, 0)},
        {"51" + deg + "40\"n", Axis::Y, P, Dms(51, 0, 40)},
        {"51" + deg + "28'40''N", Axis::Y, P, Dms(51, 28, 40)},
        {"51" + deg + "28" + prime + "40" + doublePrime + "N", Axis::Y, P, Dms(51, 28, 40)},
        {"90" + deg + "S", Axis::Y, P, -90.0},
        {"180" + deg + "W", Axis::X, P, -180.0},
        // Not so written.
        {"91" + deg + "N", Axis::Y, P, std::nullopt},
        {"90" + deg + "0'1\"N", Axis::Y, P, std::nullopt},
        {"181" + deg + "E", Axis::X, P, std::nullopt},
        {"51" + deg + "60'N", Axis::Y, P, std::nullopt},
        {"51" + deg + "28'60\"N", Axis::Y, P, std::nullopt},
        {"51" + deg + "28'40\"E", Axis::Y, P, std::nullopt},
        {"51" + deg + "28'40\"N", Axis::X, P, std::nullopt},
        {"N51" + deg + "28'40\"N", Axis::Y, P, std::nullopt},
        {"-51" + deg + "28'S", Axis::Y, P, std::nullopt},
        {"51" + deg + "28,5'N", Axis::Y, P, std::nullopt}, // not the column's mark
        {"51.5" + deg + "28'N", Axis::Y, P, std::nullopt}, // decimals end it
        {"51'28" + deg, Axis::Y, P, std::nullopt},
        {"51" + deg + "28", Axis::Y, P, std::nullopt},
        {"51 28 40", Axis::Y, P, std::nullopt},
        {"51" + deg + "28'40\"Nx", Axis::Y, P, std::nullopt},
        {"N", Axis::Y, P, std::nullopt},
        {"", Axis::Y, P, std::nullopt},
    };
    for (const auto& c : cases) {
        // A value that no case expects. When ReadDegrees refuses a token it must leave the output
        // alone, and the 7 still being there afterwards proves it.
        double value = 7;
        const bool read = ReadDegrees(c.token, c.axis, c.mark, nullptr, value);
        EXPECT_EQ(read, c.value.has_value()) << c.token;
        EXPECT_EQ(value, c.value.value_or(7)) << c.token;
    }
}

// The symbols have to be given in the bytes that the token readers meet. For a code page those are
// the page's own, B0 for the degree sign in CP1252 but the pair A1 C6 in CP949. For a table
// converted while it is read they are the UTF-8 ones, which is why UTF-16LE expects C2 B0.
TEST(NumberSymbolsOf, FindsTheSymbolsInTheTablesOwnBytes) {
    const struct {
        const char* charset;
        std::string degree;
        std::string space; // empty: none
    } cases[] = {
        {"UTF-8", "\xC2\xB0", "\xC2\xA0"},
        {"UTF-16LE", "\xC2\xB0", "\xE2\x80\xAF"},
        {"CP1250", "\xB0", "\xA0"},
        {"CP1252", "\xB0", "\xA0"},
        {"CP1257", "\xB0", "\xA0"},
        {"CP949", "\xA1\xC6", ""},
        {"CP932", "\x81\x8B", ""},
        {"CP936", "\xA1\xE3", ""},
        {"MACINTOSH", "\xC2\xB0", "\xC2\xA0"}, // converted to UTF-8 as read
    };
    for (const auto& c : cases) {
        const std::optional<Charset> charset = CharsetByName(c.charset);
        // Ends the test for an unknown name, since the charset is dereferenced on the next line.
        ASSERT_TRUE(charset) << c.charset;
        const NumberSymbols symbols = NumberSymbolsOf(*charset);
        // Match returns how many bytes the symbol takes at the given position, or 0 if it does not
        // stand there. Comparing with the full length also catches a double-byte sign matched by
        // its first byte alone.
        EXPECT_EQ(symbols.Match(NumberSymbols::Degree, c.degree, 0), c.degree.size()) << c.charset;
        if (!c.space.empty()) {
            EXPECT_EQ(symbols.Match(NumberSymbols::Space, c.space, 0), c.space.size()) << c.charset;
        }
        // No page but the Unicode forms has the narrow no-break space.
        const bool unicode = charset->convert || charset->decoding == Decoding::Utf8;
        EXPECT_EQ(symbols.Match(NumberSymbols::Space, "\xE2\x80\xAF", 0) == 3, unicode)
            << c.charset;
    }
    // In 949 the degree sign's bytes are no space, and its primes are its own.
    const NumberSymbols korean = NumberSymbolsOf(*CharsetByName("CP949"));
    // A single A0 must not pass for a blank here, although it is the no-break space of the 125x
    // pages.
    EXPECT_EQ(korean.Match(NumberSymbols::Space, "\xA0", 0), 0u);
    EXPECT_EQ(korean.Match(NumberSymbols::Prime, "\xA1\xC7", 0), 2u);
    EXPECT_EQ(korean.Match(NumberSymbols::DoublePrime, "\xA1\xC8", 0), 2u);
}

// What each column kind stores for one token read with one mark: the
// Integer and Float columns' text without its alignment blanks ("" for a
// blank value), and the coordinate.
struct StoreCase {
    std::string token;
    DecimalMark mark;
    // Text from the token's own digits, so it can be exact where the Float column is not.
    // "999999999999999999" is kept in full here, while as a double it becomes 1e18 and no longer
    // fits.
    std::string integer;
    std::string floating;
    // The number as a double, checked even where both columns are blank. "1e18" is too wide for 18
    // characters and yet a finite coordinate.
    double coordinate;
};

// The text must not be longer than 18 characters, as the subtraction is unsigned and would wrap
// round to a huge count. An empty text gives 18 blanks, which is what a blank value looks like in
// the table.
std::string RightAligned(const std::string& text) {
    return std::string(18 - text.size(), ' ') + text;
}

// These two stand before the table of cases because objects in one source file are initialised in
// the order of their definitions, and the tokens below are built from them. A one and 300 zeros is
// still a finite double; with 400 zeros it is infinite.
const std::string k400Zeros(400, '0');
const std::string k300Zeros(300, '0');

// Around 1e18 neighbouring doubles lie 128 apart, so 999999999999999935 rounds down to ...872,
// which fits, and ...937 rounds up to 1e18, which needs 19 characters. Below 1e17 the step is 16,
// and the minus sign takes one place: -99999999999999991 rounds to ...984 and fits, ...993 rounds
// to -1e17 and does not. Decimals give way before a value is refused: 3000000001 keeps seven of
// its eight, and 99999999999999990 keeps just the point.
const StoreCase kStoreCases[] = {
    // The decimal point: what was right stays right.
    {"12.5", P, "12", "12.50000000", 12.5},
    {"-12.5", P, "-12", "-12.50000000", -12.5},
    {"12.9", P, "12", "12.90000000", 12.9},
    {"1,234", P, "1234", "1234.00000000", 1234},
    {"1,234.5", P, "1234", "1234.50000000", 1234.5},
    {"12,345,678", P, "12345678", "12345678.00000000", 12345678},
    {"n/a", P, "0", "0.00000000", 0},
    {"1.2.3", P, "1", "1.20000000", 1.2},
    {"12-5", P, "125", "125.00000000", 125},
    {"-0.5", P, "0", "-0.50000000", -0.5},
    {"007", P, "7", "7.00000000", 7},
    {"3000000001", P, "3000000001", "3000000001.0000000", 3000000001.0},
    {"1000000000", P, "1000000000", "1000000000.0000000", 1e9},
    {"999999999.5", P, "999999999", "999999999.50000000", 999999999.5},
    // The decimal comma.
    {"12,5", C, "12", "12.50000000", 12.5},
    {"12,9", C, "12", "12.90000000", 12.9},
    {"-46,6340", C, "-46", "-46.63400000", -46.634},
    {"1.234,56", C, "1234", "1234.56000000", 1234.56},
    {"1.234.567,8", C, "1234567", "1234567.80000000", 1234567.8},
    {"1,250", C, "1", "1.25000000", 1.25},
    {"1.234", C, "1234", "1234.00000000", 1234},
    {"1,2,3", C, "1", "1.20000000", 1.2},
    {"12.5", C, "125", "125.00000000", 125},
    {"-,5", C, "0", "-0.50000000", -0.5},
    {"n/a", C, "0", "0.00000000", 0},
    // Exponents.
    {"1.5E-05", P, "0", "0.00001500", 1.5e-5},
    {"2.3e+11", P, "230000000000", "230000000000.00000", 2.3e11},
    {"-4E3", P, "-4000", "-4000.00000000", -4000},
    {"-4E3", C, "-4000", "-4000.00000000", -4000},
    {"1.23457E+15", P, "1234570000000000", "1234570000000000.0", 1.23457e15},
    {"1,23457E+15", C, "1234570000000000", "1234570000000000.0", 1.23457e15},
    {"1,5E-05", C, "0", "0.00001500", 1.5e-5},
    {"1,5E-05", P, "0", "0.00015000", 1.5e-4},
    {"12.9e1", P, "129", "129.00000000", 129},
    {"-.5e1", P, "-5", "-5.00000000", -5},
    {"0.0001e5", P, "10", "10.00000000", 10},
    {"123456789012345678901234567890e-12", P, "123456789012345678", "123456789012345680",
     123456789012345678.9},
    // What does not make an exponent is dropped as before.
    {"1e", P, "1", "1.00000000", 1},
    {"1e-", P, "1", "1.00000000", 1},
    {"5 e3", P, "53", "53.00000000", 53},
    {"3 items", P, "3", "3.00000000", 3},
    // The exponent, or a second decimal mark, ends the number.
    {"1e5x7", P, "100000", "100000.00000000", 1e5},
    {"12e3.5", P, "12000", "12000.00000000", 12000},
    {"1.2.3e5", P, "1", "1.20000000", 1.2},
    // 18 characters: the largest values that fit and the smallest that do
    // not, of both signs. A Float is judged on the double the token gives.
    {"999999999999999872", P, "999999999999999872", "999999999999999872", 999999999999999872.0},
    {"999999999999999935", P, "999999999999999935", "999999999999999872", 999999999999999872.0},
    {"999999999999999937", P, "999999999999999937", "", 1e18},
    {"999999999999999999", P, "999999999999999999", "", 1e18},
    {"9.99999999999999999E17", P, "999999999999999999", "", 1e18},
    {"1000000000000000000", P, "", "", 1e18},
    {"1e18", P, "", "", 1e18},
    {"1,0E18", C, "", "", 1e18},
    {"99999999999999990", P, "99999999999999990", "99999999999999984.", 99999999999999984.0},
    {"-99999999999999984", P, "-99999999999999984", "-99999999999999984", -99999999999999984.0},
    {"-99999999999999991", P, "-99999999999999991", "-99999999999999984", -99999999999999984.0},
    {"-99999999999999993", P, "-99999999999999993", "", -1e17},
    {"-99999999999999999", P, "-99999999999999999", "", -1e17},
    {"-9.9999999999999999E16", P, "-99999999999999999", "", -1e17},
    {"-999999999999999999", P, "", "", -1e18},
    {"-1e17", P, "", "", -1e17},
    // Hundreds of digits, and exponents far beyond a double.
    {"1" + k300Zeros, P, "", "", 1e300},
    {"1" + k400Zeros, P, "", "", kInf},
    {"-1" + k400Zeros, P, "", "", -kInf},
    {"1" + k400Zeros + "e-398", P, "100", "100.00000000", 100},
    {"0." + k400Zeros + "1", P, "0", "0.00000000", 0},
    {"1,8e308", C, "", "", kInf},
    {"1.7976931348623157e308", P, "", "", 1.7976931348623157e308},
    {"2.4703282292062327e-324", P, "0", "0.00000000", 0},
    {"1e999999999", P, "", "", kInf},
    {"-1e999999999", P, "", "", -kInf},
    {"1e-999999999", P, "0", "0.00000000", 0},
    {"1e99999999999999999999999999999", P, "", "", kInf},
    {"0e99999999999999999999999999999", P, "0", "0.00000000", 0},
};

// Runs every case through the three readers. An Integer is cut from the digits, a Float is printed
// from the double, and a coordinate is the double itself, so one token can fit one column and not
// the other.
TEST(ColumnValues, EachKindStoresTheNumberTheTokenWrites) {
    for (const StoreCase& c : kStoreCases) {
        // The token is cut to 40 characters, as some run to hundreds of zeros. The mark is named
        // because "-4E3" and "n/a", among others, occur with both.
        const std::string label = c.token.substr(0, 40) + (c.mark == C ? " (comma)" : " (point)");
        // Exactly as much scratch as the functions ask for.
        std::vector<char> scratch(c.token.size() + 1);
        char out[18];
        EXPECT_EQ(FormatColumnValue(FieldKind::Integer, c.mark, c.token, 18, out, scratch.data()),
                  !c.integer.empty())
            << label;
        // The buffer is checked after a refusal too: it must hold 18 blanks then, not leftovers of
        // an earlier value. The buffer is shared by both kinds, so a reader that wrote nothing
        // would be caught here.
        EXPECT_EQ(std::string(out, 18), RightAligned(c.integer)) << label;
        EXPECT_EQ(FormatColumnValue(FieldKind::Float, c.mark, c.token, 18, out, scratch.data()),
                  !c.floating.empty())
            << label;
        EXPECT_EQ(std::string(out, 18), RightAligned(c.floating)) << label;
        const double coordinate = NumberValue(c.token, c.mark, scratch.data());
        EXPECT_EQ(coordinate, c.coordinate) << label;
        // A coordinate is refused for being infinite, not for being too wide for a column: 1e300
        // leaves both columns blank and can still be placed.
        EXPECT_EQ(IsPlaceable(coordinate), std::isfinite(c.coordinate)) << label;
    }
}

// The forms that take no mark must give the same result, bytes and coordinate as the point, so the
// cases with the comma do not apply and are passed over.
TEST(ColumnValues, ThePointOverloadsReadWithTheDecimalPoint) {
    for (const StoreCase& c : kStoreCases) {
        if (c.mark != P) {
            continue;
        }
        std::vector<char> scratch(c.token.size() + 1);
        // Two buffers, so that the bytes of one form can be compared with those of the other and
        // neither call overwrites what the other wrote.
        char withMark[18];
        char without[18];
        for (FieldKind kind : {FieldKind::Integer, FieldKind::Float}) {
            EXPECT_EQ(FormatColumnValue(kind, c.token, 18, without, scratch.data()),
                      FormatColumnValue(kind, P, c.token, 18, withMark, scratch.data()));
            EXPECT_EQ(std::string(without, 18), std::string(withMark, 18)) << c.token;
        }
        EXPECT_EQ(NumericValue(c.token, scratch.data()), c.coordinate) << c.token;
    }
}

// A minus before a zero survives in the double and in the Float text but not in the Integer text.
// "-1e-400" is too small for a double and becomes a negative zero as well. Tokens with a minus but
// no digits give a plain zero.
TEST(ColumnValues, ANegativeZeroStaysAsPrintfWritesIt) {
    char scratch[16];
    for (const char* token : {"-0", "-0,0", "-1e-400"}) {
        // The sign bit is tested because -0.0 == 0.0 holds, so a comparison of values would miss
        // the difference.
        EXPECT_TRUE(std::signbit(NumberValue(token, C, scratch))) << token;
        char out[18];
        FormatColumnValue(FieldKind::Float, C, token, 18, out, scratch);
        EXPECT_EQ(std::string(out, 18), RightAligned("-0.00000000")) << token;
        FormatColumnValue(FieldKind::Integer, C, token, 18, out, scratch);
        EXPECT_EQ(std::string(out, 18), RightAligned("0")) << token;
    }
    for (const char* token : {"-", "-,", "-n/a"}) {
        EXPECT_FALSE(std::signbit(NumberValue(token, C, scratch))) << token; // atof's 0
    }
}

// Finiteness is the whole test. The largest double and the smallest one above zero, 5e-324, both
// pass, and there is no check that a coordinate lies within some map range.
TEST(IsPlaceable, OnlyFiniteCoordinates) {
    EXPECT_TRUE(IsPlaceable(0.0));
    EXPECT_TRUE(IsPlaceable(-1.7976931348623157e308));
    EXPECT_TRUE(IsPlaceable(5e-324));
    EXPECT_FALSE(IsPlaceable(kInf));
    EXPECT_FALSE(IsPlaceable(-kInf));
    EXPECT_FALSE(IsPlaceable(std::numeric_limits<double>::quiet_NaN()));
}

// What printf writes for a Float column, where the sign and the integer
// digits fit the 18 characters; blank where they do not.
std::string PrintedIfItFits(double value) {
    // Wide enough for all doubles: the largest have 309 integer digits, which with a sign, the
    // point, eight decimals and the terminating zero makes 320 characters.
    char text[512];
    const int length = std::snprintf(text, sizeof text, "%.8f", value);
    const std::string printed(text, static_cast<std::size_t>(length));
    // The position of the point is the number of characters before it, sign included.
    // 999999999999999872 has 18 and just fits; -1e17 has a sign and 18 digits, 19 in all, and
    // gives a blank. Infinities and NaN print without a point and are sorted out by the first
    // condition.
    if (!std::isfinite(value) || printed.find('.') > 18) {
        return std::string(18, ' ');
    }
    char aligned[512];
    std::snprintf(aligned, sizeof aligned, "%18.8f", value);
    // The format pads short numbers to 18 characters, and the cut trims long ones, so
    // 3000000001.00000000 loses its last zero. Only decimals, and at the limit the point, are cut
    // off, because the integer part is known to fit by now.
    return std::string(aligned).substr(0, 18);
}

TEST(FormatFloat, StoresPrintfsBytesWhereTheIntegerDigitsFitAndBlankElsewhere) {
    // A fixed seed gives the same values on each run, so that a failure can be repeated.
    std::mt19937_64 random(20261222);
    // The list holds both limits and their neighbours. The double next to 1e18 towards zero is
    // 999999999999999872, the one next to -1e17 is -99999999999999984; these are the last that
    // fit.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1e17,
                                  -1e17,
                                  1e18,
                                  -1e18,
                                  999999999999999872.0,
                                  -99999999999999984.0,
                                  std::nextafter(1e18, 0.0),
                                  std::nextafter(-1e17, 0.0),
                                  1e300,
                                  -1e300,
                                  kInf,
                                  -kInf,
                                  std::numeric_limits<double>::quiet_NaN()};
    // Shifting 64 random bits right by 11 leaves 53, which a double holds exactly. Divided by 2 to
    // the 53rd they give a fraction from 0 to 1, and so an exponent from 14 to 20. Drawing the
    // exponent and not the number spreads the values evenly over the powers of ten, with plenty on
    // both sides of 1e17 and 1e18.
    for (int i = 0; i < 100000; ++i) {
        // Around the edge: magnitudes from 1e14 to 1e20, both signs.
        const double magnitude = std::pow(10.0, 14.0 + 6.0 * static_cast<double>(random() >> 11) /
                                                           static_cast<double>(1ULL << 53));
        values.push_back((random() & 1) != 0 ? magnitude : -magnitude);
    }
    for (double value : values) {
        char out[18];
        const bool stored = FormatFloat(value, 8, 18, out);
        const std::string expected = PrintedIfItFits(value);
        ASSERT_EQ(std::string(out, 18), expected) << value;
        // The return value and the bytes must tell the same story: false goes with 18 blanks and
        // true with a number.
        ASSERT_EQ(stored, expected != std::string(18, ' ')) << value;
    }
}

TEST(ColumnValues, DecimalsGiveStrtodsNumberAndPrintfsBytes) {
    // Tokens as a table writes them: a sign or none, digits (leading zeros
    // too) and decimals of every length, now and then an exponent; read
    // with the decimal point, they are the numbers strtod reads.
    std::mt19937_64 random(20261223);
    // The generator is captured by reference. A copy would repeat the same digits, and the integer
    // part and the decimals would no longer be independent draws.
    const auto digits = [&](std::size_t count) {
        std::string text;
        for (std::size_t k = 0; k < count; ++k) {
            text += static_cast<char>('0' + random() % 10);
        }
        return text;
    };
    // The longest token has a sign, 9 digits, a point, 12 decimals and an exponent such as "e-29",
    // 27 characters in all.
    std::vector<char> scratch(64);
    for (int i = 0; i < 300000; ++i) {
        std::string token = random() % 4 == 0 ? "-" : "";
        // Up to 9 integer digits and up to 12 decimals, and either part may be empty, which gives
        // forms like ".5" and "12".
        const std::string integer = digits(random() % 10);
        const std::string decimals = digits(random() % 13);
        token += integer;
        // A token without decimals still gets a point one time in eight, which covers forms like
        // "12.".
        if (!decimals.empty() || random() % 8 == 0) {
            token += "." + decimals;
        }
        // Without this, a token with neither part would be empty, a bare sign or a bare point. The
        // zero gives it a digit, as in "-0" or ".0".
        if (integer.empty() && decimals.empty()) {
            token += "0";
        }
        if (random() % 6 == 0 && token.back() != '.') {
            token += (random() % 2 == 0 ? "e-" : "E") + std::to_string(random() % 30);
        }
        // strtod is the yardstick here. It takes the decimal mark from the C locale setting, which
        // is the point when a program starts, so the comparison depends on that setting.
        const double expected = std::strtod(token.c_str(), nullptr);
        const double value = NumberValue(token, DecimalMark::Point, scratch.data());
        // Compares the bits and not the values: the result has to be the very double strtod gives,
        // and -0.0 must not pass for 0.0, which == would allow.
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
            << token << ": " << value << " against " << expected;
        char out[18];
        FormatColumnValue(FieldKind::Float, DecimalMark::Point, token, 18, out, scratch.data());
        ASSERT_EQ(std::string(out, 18), PrintedIfItFits(expected)) << token;
        // The same with the decimal comma.
        std::string comma = token;
        // The token has at most one mark, so swapping it and reading with the comma has to give
        // the same double and the same bytes.
        std::replace(comma.begin(), comma.end(), '.', ',');
        const double commaValue = NumberValue(comma, DecimalMark::Comma, scratch.data());
        ASSERT_EQ(std::memcmp(&commaValue, &expected, sizeof value), 0) << comma;
        FormatColumnValue(FieldKind::Float, DecimalMark::Comma, comma, 18, out, scratch.data());
        ASSERT_EQ(std::string(out, 18), PrintedIfItFits(expected)) << comma;
    }
}

// Writes through WriteAttribute and reads back through the table library.
class NumbersWrittenTest : public TempDirTest {};

// Checks the numbers after a full round trip through a file, beyond the bytes the formatting tests
// look at. A number that does not fit must come back as an empty value in both columns, and not as
// a zero or a cut number.
TEST_F(NumbersWrittenTest, TheTableHoldsTheNumbersOrEmptyValues) {
    const struct {
        std::string token;
        DecimalMark mark;
        bool stored; // in both numeric columns
        double floating;
        double integer;
    } cases[] = {
        {"12,5", C, true, 12.5, 12},
        {"1.234,56", C, true, 1234.56, 1234},
        {"-46,6340", C, true, -46.634, -46},
        {"1,5E-05", C, true, 1.5e-5, 0},
        {"1.23457E+15", P, true, 1.23457e15, 1234570000000000},
        {"1,250", P, true, 1250, 1250},
        {"1,250", C, true, 1.25, 1},
        {"1e18", P, false, 0, 0},
        {"-1,0E17", C, false, 0, 0},
        {"1" + k400Zeros, P, false, 0, 0},
    };
    const std::string path = Path("numbers.dbf");
    DBFHandle table = DBFCreate(path.c_str());
    // DBFAddField returns the index of the new field, or -1 on failure. Expecting 0 and 1 checks
    // success and also pins down the indexes that the calls below use. The width of 18 and the 8
    // decimals match the formatting tested above.
    ASSERT_EQ(DBFAddField(table, "F", FTDouble, 18, 8), 0);
    ASSERT_EQ(DBFAddField(table, "I", FTInteger, 18, 0), 1);
    // The case number doubles as the record number. Records are written in rising order from zero,
    // since the library adds a new record only right after the last one.
    for (int r = 0; r < static_cast<int>(std::size(cases)); ++r) {
        const auto& c = cases[r];
        EXPECT_EQ(WriteAttribute(table, r, 0, FieldKind::Float, c.token, c.mark), c.stored)
            << c.token;
        EXPECT_EQ(WriteAttribute(table, r, 1, FieldKind::Integer, c.token, c.mark), c.stored)
            << c.token;
    }
    // Closing writes out the pending record and the header. The file has to be complete before it
    // is opened again for reading.
    DBFClose(table);

    table = DBFOpen(path.c_str(), "rb");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(DBFGetRecordCount(table), static_cast<int>(std::size(cases)));
    for (int r = 0; r < static_cast<int>(std::size(cases)); ++r) {
        const auto& c = cases[r];
        // The library reports a numeric field full of blanks as NULL, so this shows that a refused
        // number reaches the file as blanks.
        EXPECT_EQ(DBFIsAttributeNULL(table, r, 0) != 0, !c.stored) << c.token;
        EXPECT_EQ(DBFIsAttributeNULL(table, r, 1) != 0, !c.stored) << c.token;
        if (c.stored) {
            // Exact equality is fair here, because eight decimals hold these numbers in full:
            // -46.634 is stored as -46.63400000, which reads back as the same double.
            EXPECT_EQ(DBFReadDoubleAttribute(table, r, 0), c.floating) << c.token;
            EXPECT_EQ(DBFReadDoubleAttribute(table, r, 1), c.integer) << c.token;
        }
    }
    DBFClose(table);
}

} // namespace
} // namespace varnoke::test
