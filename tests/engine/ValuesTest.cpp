/*
 * Checks how a text token becomes the bytes of a table column, first step by step and then as a
 * whole. The early tests take the steps alone: filtering a token's characters, reading it as a
 * number, laying numbers out in 18 bytes and finding where a long text may be cut. The
 * `WriteAttributeTest` cases then send tokens through `WriteAttribute` into real .dbf files and
 * look at the stored bytes. Expected results come from written-out tables, from `snprintf`, or
 * from the shapefile library's own writers. Tables must be closed before they are read back, since
 * closing writes out the last record.
 */
#include <varnoke/shapeio.h>
#include <varnoke/values.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "TempDir.h"
#include "text/Utf8.h"

namespace varnoke::test {
namespace {

// A minus stays only if nothing has been kept before it: "a-5" gives "-5", but "12-5" gives "125"
// and ".-5" gives ".5". Points all stay, so "1.2.3" is left for the number reader to deal with.
TEST(KeepNumericChars, KeepsDigitsPointsAndALeadingMinus) {
    const std::pair<const char*, const char*> cases[] = {
        {"-33.5", "-33.5"},
        {"-.5", "-.5"},
        {"12-5", "125"},
        {"1,234", "1234"},
        {"n/a", ""},
        {"1.2.3", "1.2.3"},
        {"--5", "-5"},
        {"a-5", "-5"},
        {"+7", "7"},
        {" 4 2 ", "42"},
        {"2020-01-05", "20200105"},
        {"1e5", "15"},
        {".-5", ".5"},
        {"", ""},
    };
    for (const auto& [source, kept] : cases) {
        EXPECT_EQ(KeepNumericChars(source), kept) << source;
        char buffer[32];
        // The buffer form returns the length without the terminating NUL, which it also writes, so
        // the buffer needs one byte more than the kept text.
        EXPECT_EQ(KeepNumericChars(source, buffer), std::strlen(kept));
        EXPECT_STREQ(buffer, kept);
    }
}

// Reading stops where the number ends, so "1.2.3" is 1.2, and a token with no digits is 0.
TEST(NumericValue, ReadsTheFilteredTokenAsAtofDoes) {
    char scratch[64];
    const std::pair<const char*, double> cases[] = {
        {"-33.5", -33.5}, {"-.5", -0.5}, {"n/a", 0.0}, {"1.2.3", 1.2},
        {".", 0.0},       {"-", 0.0},    {"5.", 5.0},  {"0.1", 0.1},
    };
    for (const auto& [token, value] : cases) {
        EXPECT_EQ(NumericValue(token, scratch), value) << token;
    }
    // 10^400 is beyond the largest double, about 1.8 * 10^308, so the result is infinity. The
    // scratch buffer has to grow with the token: 401 characters and a NUL.
    const std::string huge = "1" + std::string(400, '0');
    std::vector<char> big(huge.size() + 1);
    EXPECT_EQ(NumericValue(huge, big.data()), HUGE_VAL);
}

// The bytes the C library prints for a numeric column, cut to the width as
// the table library cuts them.
std::string Printed(double value, int decimals) {
    // The largest double prints as 309 digits; with a sign, a point and 8 decimals that is 319
    // characters, so nothing is lost before the cut.
    char text[512];
    std::snprintf(text, sizeof text, "%18.*f", decimals, value);
    // With 8 decimals 1e9 prints as 19 characters, and the cut drops its last zero:
    // "1000000000.0000000".
    return std::string(text).substr(0, 18);
}

TEST(FormatFixed, GivesTheSameBytesAsPrintf) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(20261221);
    std::vector<double> values = {0.0,      -0.0,   1e9,      999999999.5, 1e17,
                                  1e18,     -1e300, 5e-324,   0.001953125, 2.5e-8,
                                  0.125e-7, 1.5,    HUGE_VAL, -HUGE_VAL,   123.456};
    for (int i = 0; i < 200000; ++i) {
        // Mixed magnitudes, and exact binary fractions whose decimal tail is
        // a tie at the eighth decimal.
        const double scale = std::pow(10.0, static_cast<int>(random() % 24) - 12);
        // The scale runs from 10^-12 to 10^11.
        values.push_back((static_cast<double>(random() % 2000001) - 1000000.0) * scale);
        // 1/512 is exactly 0.001953125, halfway between two values of eight decimals, so rounding
        // must treat ties as `printf` does.
        values.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 100000000)) /
                         512.0);
    }
    for (double value : values) {
        for (int decimals : {0, 8}) {
            // Exactly the column's width, with no room for a NUL; the string below is therefore
            // built with its length.
            char out[18];
            FormatFixed(value, decimals, 18, out);
            ASSERT_EQ(std::string(out, 18), Printed(value, decimals)) << value;
        }
    }
}

// The digits end at the point without rounding, leading zeros go, and a text without digits before
// the point gives 0. The limit is 18 characters, sign included: 18 digits fit, or a minus and 17.
TEST(FormatInteger, RightAlignsTheDigitsAsTheTableLibraryWould) {
    const std::pair<const char*, const char*> cases[] = {
        {"12", "                12"},
        {"-12", "               -12"},
        {"12.9", "                12"},
        {"007", "                 7"},
        {"-0", "                 0"},
        {"", "                 0"},
        {"-", "                 0"},
        {".5", "                 0"},
        {"3000000001", "        3000000001"},
        {"999999999999999999", "999999999999999999"},
        {"-99999999999999999", "-99999999999999999"},
        {"20200105", "          20200105"},
    };
    for (const auto& [filtered, stored] : cases) {
        char out[18];
        EXPECT_TRUE(FormatInteger(filtered, 18, out)) << filtered;
        EXPECT_EQ(std::string(out, 18), stored) << filtered;
    }
    // Both are 19 characters long, one more than the column holds.
    for (const char* tooLong : {"1000000000000000000", "-999999999999999999"}) {
        char out[18];
        EXPECT_FALSE(FormatInteger(tooLong, 18, out)) << tooLong;
        // A number that doesn't fit leaves a blank column instead of cut digits, which would read
        // as another number.
        EXPECT_EQ(std::string(out, 18), std::string(18, ' ')) << tooLong;
    }
}

// The result is the number of bytes to keep, at most the given limit.
TEST(Utf8SafeCut, NeverSplitsACharacterOfValidText) {
    EXPECT_EQ(Utf8SafeCut("abc", 10), 3u);
    EXPECT_EQ(Utf8SafeCut("M\xC3\xBChlenbrunnen", 2), 1u); // before the ü
    EXPECT_EQ(Utf8SafeCut("M\xC3\xBChlenbrunnen", 3), 3u);
    // Each character here takes three bytes, so a limit of 10 leaves room for three whole ones.
    EXPECT_EQ(Utf8SafeCut("\xEC\x84\x9C\xEC\x9A\xB8\xEC\x9A\xB0\xEB\xAC\xBC", 10), 9u);
    // The first character takes four bytes, so nothing fits in two.
    EXPECT_EQ(Utf8SafeCut("\xF0\x9F\x98\x80xyz", 2), 0u);
    // The literal is split because the c after \xBC would be read as another hex digit.
    EXPECT_EQ(Utf8SafeCut("ab\xFF\xC3\xBC"
                          "cdefgh",
                          4),
              4u); // not UTF-8: cut at the byte
}

// Writes each token into a one-column table through WriteAttribute and
// through the table library's own writer, and compares the stored bytes.
class WriteAttributeTest : public TempDirTest {
protected:
    // Returns the whole column as it stands in the file, since reading it as a value would hide
    // the padding.
    std::string Stored(FieldKind kind, const std::string& token) {
        const std::string path = Path("t" + std::to_string(counter++) + ".dbf");
        DBFHandle table = DBFCreate(path.c_str());
        ColumnLayout layout;
        LayoutFor(kind, layout);
        EXPECT_EQ(
            DBFAddField(table, "V", static_cast<DBFFieldType>(kind), layout.width, layout.decimals),
            0);
        WriteAttribute(table, 0, 0, kind, token);
        DBFClose(table);
        table = DBFOpen(path.c_str(), "rb");
        // The column's bytes as stored, padding included.
        std::string value(DBFReadTuple(table, 0) + 1, static_cast<std::size_t>(layout.width));
        // The tuple's memory belongs to the handle, so the bytes are copied out before this.
        DBFClose(table);
        return value;
    }

    // Returns all that follows the header, whose length is in bytes 8 and 9, low byte first. The
    // unsigned casts matter: three columns give a header of 129 bytes, and 0x81 as a signed char
    // would be negative.
    std::string RawRecord(const std::string& path) {
        const std::string bytes = Read(path);
        const auto header = static_cast<std::size_t>(static_cast<unsigned char>(bytes[8]) |
                                                     static_cast<unsigned char>(bytes[9]) << 8);
        return bytes.substr(header, bytes.size() - header);
    }

    // Gives each call its own file name, so no table replaces an earlier one within a test.
    int counter = 0;
};

// 249 letters and ü make 251 bytes, and a cut at 250 would split the ü, so it goes entirely and a
// blank fills its place. With FF FE instead, the text isn't UTF-8 and is cut at byte 250.
TEST_F(WriteAttributeTest, StoresTokensAsTheirKindSays) {
    const std::string long300(300, 's');
    const struct {
        FieldKind kind;
        std::string token;
        std::string stored;
    } cases[] = {
        {FieldKind::Float, "-12.5", "-12.50000000"},
        {FieldKind::Float, "1.2.3", "1.20000000"},
        {FieldKind::Float, "n/a", "0.00000000"},
        {FieldKind::Float, "1000000000", "1000000000.0000000"},
        {FieldKind::Float, "999999999.5", "999999999.50000000"},
        {FieldKind::Integer, "1,234", "1234"},
        {FieldKind::Integer, "12.9", "12"},
        {FieldKind::Integer, "-7", "-7"},
        {FieldKind::Integer, "n/a", "0"},
        {FieldKind::Integer, "3000000001", "3000000001"},
        {FieldKind::Integer, "2020-01-05", "20200105"},
        {FieldKind::Integer, "12345678901234567890", ""},
        {FieldKind::String, "  a, \"b\" ", "  a, \"b\" "},
        {FieldKind::String, long300, std::string(250, 's')},
        {FieldKind::String, std::string(249, 'a') + "\xC3\xBC", std::string(249, 'a')},
        {FieldKind::String, std::string(249, 'a') + "\xFF\xFE", std::string(249, 'a') + "\xFF"},
    };
    for (const auto& c : cases) {
        const std::string stored = Stored(c.kind, c.token);
        // 250 and 18 are the column widths expected from `LayoutFor`. A `stored` text longer than
        // its width would make the unsigned subtraction wrap round.
        const std::string expected =
            c.kind == FieldKind::String
                ? c.stored + std::string(250 - c.stored.size(), ' ') // padded on the right
                : std::string(18 - c.stored.size(), ' ') + c.stored; // right-aligned
        EXPECT_EQ(stored, expected) << c.token;
    }
}

TEST_F(WriteAttributeTest, WritesTheSameBytesAsTheLibrarysOwnWriters) {
    const std::string ours = Path("ours.dbf");
    const std::string theirs = Path("theirs.dbf");
    // The numbers stay within `int`, up to 2147483647, because the library's integer writer takes
    // an `int`.
    const std::vector<std::string> tokens = {"0",      "-1",         "42",       "-12.5",
                                             "1e9",    "1000000000", "0.000001", "123456.789",
                                             "-0.001", "2147483647", "x",        "1.2.3"};
    DBFHandle a = DBFCreate(ours.c_str());
    DBFHandle b = DBFCreate(theirs.c_str());
    for (DBFHandle t : {a, b}) {
        DBFAddField(t, "S", FTString, 250, 0);
        DBFAddField(t, "I", FTInteger, 18, 0);
        DBFAddField(t, "F", FTDouble, 18, 8);
    }
    char scratch[64];
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
        const std::string& token = tokens[static_cast<std::size_t>(i)];
        WriteAttribute(a, i, 0, FieldKind::String, token);
        WriteAttribute(a, i, 1, FieldKind::Integer, token);
        WriteAttribute(a, i, 2, FieldKind::Float, token);
        // The library's numeric writers take numbers, so the token is read first; `WriteAttribute`
        // gets the token itself.
        const double number = NumericValue(token, scratch);
        DBFWriteStringAttribute(b, i, 0, token.c_str());
        // An Integer column stores the number's integer part (1e9 is 1000000000).
        DBFWriteIntegerAttribute(b, i, 1, static_cast<int>(number));
        DBFWriteDoubleAttribute(b, i, 2, number);
    }
    DBFClose(a);
    DBFClose(b);
    // Compares the records and what follows them, leaving out the headers with their dates.
    EXPECT_EQ(RawRecord(ours), RawRecord(theirs));
}

} // namespace
} // namespace varnoke::test
