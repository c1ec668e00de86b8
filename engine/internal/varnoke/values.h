// How a text token becomes the bytes stored in a table column. Shared by the
// attribute writer and the conversion run, so both store the same bytes.
// Internal to the engine (and its tests).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <varnoke/engine.h>

namespace varnoke {

// The number of attribute fields: exported and neither X nor Y.
unsigned CountAttributeFields(const FieldList& fields);

// Copies the digits and points of `source` to `destination`, in order, and
// keeps one minus sign: the first, when no digit or point came before it.
// `destination` holds at least source.size() + 1 bytes; the result is
// NUL-terminated and its length returned.
std::size_t KeepNumericChars(std::string_view source, char* destination);
std::string KeepNumericChars(std::string_view source);

// Column layout of one attribute kind.
struct ColumnLayout {
    int width = 0;
    int decimals = 0;
};
inline constexpr ColumnLayout kStringColumn{250, 0};
inline constexpr ColumnLayout kIntegerColumn{18, 0};
inline constexpr ColumnLayout kFloatColumn{18, 8};

// The layout for `kind`; false for a kind that gets no column.
bool LayoutFor(FieldKind kind, ColumnLayout& layout);

// The layout of the table column `field` gets: an attribute field (exported,
// neither X nor Y) of a kind that has a layout. False when it gets none.
bool ColumnLayoutOf(const FieldInfo& field, ColumnLayout& layout);

// How a numeric column (Integer, Float, X or Y) reads its tokens.
//
// Point: the digits, the points and a leading minus sign count, as
// KeepNumericChars keeps them (a comma is a thousands separator and dropped:
// `1,234` is 1234); the first point is the decimal point and a second one
// ends the number (`1.2.3` is 1.2). Comma: the same with the two marks
// swapped: the first comma is the decimal point and points are dropped
// (`12,5` is 12.5, `1.234,56` is 1234.56, `1,250` is 1.25).
//
// Both read an exponent: an `e` or `E` right after a digit, an optional sign
// and at least one digit (`1.5E-05`, `2.3e+11`, `-4E3`, `1,5E-05` with the
// comma) scale the number, and the number ends there. An `e` that does not
// follow a digit, or lacks the digits, is dropped like any other character
// (`1e` is 1, `5 e3` is 53).
enum class DecimalMark : std::uint8_t { Point, Comma };

// The bytes a table writes a few characters of numbers with, in its own
// character set: the no-break spaces that group thousands as a blank does
// (U+00A0, U+202F), and the degree sign and the primes of degrees, minutes
// and seconds (U+00B0, U+2032, U+2033). The blank and the ASCII ' and " are
// always read; these are the other bytes.
struct NumberSymbols {
    struct Bytes {
        std::uint8_t length = 0;
        char text[3] = {};
    };
    static constexpr std::size_t kEach = 4;
    enum Kind : std::uint8_t { Space, Degree, Prime, DoublePrime, kKinds };
    std::array<std::array<Bytes, kEach>, kKinds> bytes{};

    // Adds `text` (one to three bytes, the first not ASCII) for `kind`.
    void Add(Kind kind, std::string_view text);
    // The length of a sequence of `kind` that starts at text[i], 0 for none.
    std::size_t Match(Kind kind, std::string_view text, std::size_t i) const {
        for (const Bytes& entry : bytes[kind]) {
            if (entry.length != 0 && text.size() - i >= entry.length &&
                text.compare(i, entry.length, std::string_view(entry.text, entry.length)) == 0) {
                return entry.length;
            }
        }
        return 0;
    }
};

// The symbols of a table in UTF-8 (also one converted to UTF-8 as it is
// read); what the readers below use where they are given none.
const NumberSymbols& Utf8NumberSymbols();

// What one token shows about the decimal mark of its column.
enum class MarkEvidence : std::uint8_t { None, Comma, Point };

// The evidence of one token. Blanks around the token are ignored, and one
// leading sign (`-` or `+`) is allowed; anything else that is not a digit, a
// comma, a point or a final exponent makes the token no number: None.
//
// - No mark (`1234`, `-4E3`), or the ambiguous one-group forms `1,234` and
//   `1.234` (one to three digits, the first not 0, then groups of three): None.
// - A comma that cannot group thousands (`12,5`, `0,125`, `-600000,123`), or
//   points grouping thousands before one comma (`1.234,56`, `1.234.567,8`),
//   or several point groups (`1.234.567`): Comma.
// - A point that cannot group thousands (`12.5`, `0.125`, `600000.123`), or
//   commas grouping thousands before one point (`1,234.5`), or several comma
//   groups (`12,345,678`): Point.
// - With an exponent the one mark of the mantissa is a decimal mark
//   (`1,5E-05`: Comma, `1.5E-05`, `1.234E5`: Point); a mantissa with several
//   marks shows nothing.
// - Marks in any other arrangement (`1.2.3`, `1,23.4`, `1,234,`): None.
//
// - Blanks (and the no-break spaces of `symbols`) may group thousands as a
//   mark does, one between groups of three digits, before any mark: the
//   one mark after them is the decimal mark (`1 234,5`: Comma, `12 345.25`:
//   Point); blanks alone show nothing (`1 234 567`).
//
// Runs in one pass over the token, without allocating.
MarkEvidence EvidenceOf(std::string_view token, const NumberSymbols* symbols = nullptr);

// What a token shows, with the mark of a lone group: `1,234` and `1.234`
// (one to three digits, the first not 0, one mark, three digits) show no
// decimal mark, and `lone` is that mark (',' or '.'); 0 otherwise.
struct TokenShape {
    MarkEvidence evidence = MarkEvidence::None;
    char lone = 0;
};
TokenShape ShapeOf(std::string_view token, const NumberSymbols* symbols = nullptr);

// How a numeric column's cells take their decimal mark.
enum class MarkRule : std::uint8_t {
    Fixed,      // every cell with the column's mark
    LoneGroups, // a lone group (`1.234`, `1,234`) is a thousands group;
                // every other cell with the column's mark
    ByCell,     // a cell whose mark can only be a decimal mark (`12,5`,
                // `7.5`) with that mark; every other cell with the column's
};

struct ColumnReading {
    DecimalMark mark = DecimalMark::Point;
    MarkRule rule = MarkRule::Fixed;

    bool operator==(const ColumnReading&) const = default;
};

// The mark `reading` reads `token` with.
DecimalMark MarkFor(const ColumnReading& reading, std::string_view token,
                    const NumberSymbols* symbols = nullptr);

// The decimal marks in a token that was read as a number (NumberValue,
// FormatColumnValue): its commas and points, when the number was read to
// the token's end; a number ends early at a second decimal mark or at an
// exponent, and then `counted` is false.
//
// `plain` is false where the reading dropped more than blanks around the
// number, thousands marks, blanks between groups of three digits and one
// leading sign (`51°28'N`, `12-5`, `n/a`, `--5`, `1.2.3`, `1 5 30.6`).
// `integral` is false where an Integer column's value drops digits that
// are not 0 (`12.9`, `1.5E-05`). `degrees`: a coordinate that is not plain
// was read by ReadDegrees (set by the run, not by the readers).
struct MarksSeen {
    bool counted = false;
    bool plain = true;
    bool integral = true;
    bool degrees = false;
    int commas = 0;
    int points = 0;
};

// The evidence of one numeric column over the whole table: the first line
// (1-based, as the run counts lines) that showed each kind, 0 for none.
// The first lone group (`1,250`) of a column that shows no mark is kept
// with its line, for a note.
struct MarkTally {
    long firstCommaLine = 0;
    long firstPointLine = 0;
    long firstLoneLine = 0;
    std::string firstLoneText;

    void Add(MarkEvidence evidence, long line) {
        if (evidence == MarkEvidence::Comma && firstCommaLine == 0) {
            firstCommaLine = line;
        } else if (evidence == MarkEvidence::Point && firstPointLine == 0) {
            firstPointLine = line;
        }
    }
    void Add(const TokenShape& shape, std::string_view token, long line) {
        Add(shape.evidence, line);
        if (shape.lone != 0 && firstLoneLine == 0) {
            firstLoneLine = line;
            firstLoneText.assign(token);
        }
    }
    // Takes in the tally of other lines of the same column.
    void Merge(const MarkTally& other) {
        const auto first = [](long a, long b) {
            return a == 0 ? b : (b == 0 ? a : std::min(a, b));
        };
        firstCommaLine = first(firstCommaLine, other.firstCommaLine);
        firstPointLine = first(firstPointLine, other.firstPointLine);
        if (other.firstLoneLine != 0 &&
            (firstLoneLine == 0 || other.firstLoneLine < firstLoneLine)) {
            firstLoneLine = other.firstLoneLine;
            firstLoneText = other.firstLoneText;
        }
    }
    // The decimal comma when some token showed it and none contradicted it;
    // otherwise the decimal point: the column on its own.
    DecimalMark Decide() const {
        return firstCommaLine != 0 && firstPointLine == 0 ? DecimalMark::Comma : DecimalMark::Point;
    }
    // Some token showed a decimal mark.
    bool Shows() const { return firstCommaLine != 0 || firstPointLine != 0; }
    // Both kinds were seen: some values of the column show the decimal
    // comma, others the decimal point.
    bool Conflicting() const { return firstCommaLine != 0 && firstPointLine != 0; }
    // Further tokens can change nothing (both kinds have been seen).
    bool Settled() const { return Conflicting(); }
    // False when `token` cannot add to what was seen, without reading it
    // whole: after the decimal point only the comma counts, which needs a
    // comma or several points in the token, and the other way round. The
    // lone groups are looked for only while no mark has been seen (one
    // mark in the token): only a column that shows none needs them.
    bool MayChange(std::string_view token) const;
    // The same for a token whose marks were counted as it was read (`seen`);
    // reads the token only where they were not.
    bool MayChange(std::string_view token, const MarksSeen& seen) const;

private:
    bool MayChange(int commas, int points) const;
};

// What a table's numeric columns show of their decimal marks, over the
// whole table, decides how each is read (`tallies` per field, `integer`
// per field: an Integer attribute column):
//
// - Comma or Point: the columns that show a mark only show that one (a
//   column whose values show both does not count): every numeric column
//   reads with it, so that the other mark and blanks between groups of
//   three are thousands marks (`1,250` is 1.25 with the comma).
// - Disagree: some show the comma, others the point. Each of them keeps
//   its own, every other column reads with the decimal point.
// - Mixed: only columns that show both show a mark; the others read with
//   the decimal point.
// - None: no value shows a mark that can only be decimal. An Integer
//   column reads a lone group as a thousands group (`1.234` is 1234);
//   every other column reads with the decimal point.
//
// A column whose values show both reads each value whose mark can only be
// decimal with it, and its others as the table decided (ByCell).
struct TableMarks {
    enum class Verdict : std::uint8_t { Comma, Point, Disagree, Mixed, None };
    Verdict verdict = Verdict::None;
    std::vector<ColumnReading> readings; // per field

    bool operator==(const TableMarks&) const = default;
};
TableMarks DecideMarks(const std::vector<MarkTally>& tallies, const std::vector<bool>& integer);

// The number a raw token of a numeric column stands for, as `mark` reads it
// (0 where it holds no digit; plus or minus infinity beyond the range of a
// double). `scratch` holds at least token.size() + 1 bytes. Counts the
// token's marks in `seen` when given.
double NumberValue(std::string_view token, DecimalMark mark, char* scratch,
                   MarksSeen* seen = nullptr, const NumberSymbols* symbols = nullptr);

// Which coordinate a cell holds.
enum class Axis : std::uint8_t { X, Y };

// A coordinate written in degrees, minutes and seconds, as decimal degrees:
// the degrees and the degree sign, then optionally the minutes and a prime
// (' or ′), then optionally the seconds and a double prime (" or ″ or two
// primes); the last number given may have decimals, in `mark`; minutes and
// seconds below 60, and at most 180 degrees for X and 90 for Y. A
// hemisphere, before or after (N or S for Y, E or W for X, either case),
// or a leading sign: S, W and `-` are negative. Blanks between the parts
// are allowed. `51°28'40"N` is 51.477777..., `33°51'54,2"S` with the
// comma -33.865055... False for anything else (then `value` is unchanged).
bool ReadDegrees(std::string_view token, Axis axis, DecimalMark mark, const NumberSymbols* symbols,
                 double& value);

// NumberValue with the decimal point.
double NumericValue(std::string_view token, char* scratch);

// The value of a token filtered by KeepNumericChars, as the C library's atof
// reads it (0 where it holds no number).
double ParseFiltered(std::string_view filtered);

// A coordinate a point can be written with: a finite number.
inline bool IsPlaceable(double coordinate) {
    return std::isfinite(coordinate);
}

// Writes the `width` bytes a numeric column stores for `value` printed with
// `decimals` decimals, right-aligned, cut to the width from the right as the
// table library cuts a value that is too long.
void FormatFixed(double value, int decimals, int width, char* out);

// Writes the `width` bytes a Float column stores for `value`: FormatFixed's
// bytes when the sign and the integer digits of the value printed with
// `decimals` decimals fit the width (a longer text loses only decimals).
// Otherwise, and for infinity and NaN, the value is stored blank (the table's
// empty value) rather than cut into a different number; returns false then.
bool FormatFloat(double value, int decimals, int width, char* out);

// Writes the `width` bytes an Integer column stores for a token filtered by
// KeepNumericChars: the optional sign and the leading digits, right-aligned.
// A number whose digits and sign do not fit the width is stored blank (the
// table's empty value) rather than cut into a different number; returns
// false then.
bool FormatInteger(std::string_view filtered, int width, char* out);

// Writes the `width` bytes a column of `kind` stores for the raw `token`:
// - String: the token cut to the width (never inside a UTF-8 character) and
//   padded with blanks;
// - Integer: the integer part of the token's number as `mark` reads it, exact
//   to the last digit, right-aligned (`12.9` and `12,9` with the comma give
//   12, `1.23457E+15` gives 1234570000000000, `-0.5` gives 0);
// - Float: the token's number as FormatFloat stores it.
// Returns false when the number does not fit the width and is stored blank.
// `scratch` holds at least token.size() + 1 bytes. Counts a number's marks
// in `seen` when given.
bool FormatColumnValue(FieldKind kind, DecimalMark mark, std::string_view token, int width,
                       char* out, char* scratch, MarksSeen* seen = nullptr,
                       const NumberSymbols* symbols = nullptr);

// FormatColumnValue with the decimal point.
bool FormatColumnValue(FieldKind kind, std::string_view token, int width, char* out, char* scratch);

} // namespace varnoke
