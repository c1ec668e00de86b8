// How a text token becomes the bytes stored in a table column. Shared by the
// attribute writer and the conversion run, so both store the same bytes.
// Internal to the engine (and its tests).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The length of the valid UTF-8 sequence that starts at text[i] (1 for an
// ASCII byte), 0 where none does: a stray or overlong byte, a surrogate, a
// code point past U+10FFFF, or a sequence cut by the end of `text`.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// The number of leading bytes of `text` to keep when it must fit in
// `maxBytes`: the cut never splits a UTF-8 character of valid UTF-8 text;
// text that is not valid UTF-8 is cut at the byte.
std::size_t Utf8SafeCut(std::string_view text, std::size_t maxBytes);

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
// Runs in one pass over the token, without allocating.
MarkEvidence EvidenceOf(std::string_view token);

// The decimal marks in a token that was read as a number (NumberValue,
// FormatColumnValue): its commas and points, when the number was read to
// the token's end; a number ends early at a second decimal mark or at an
// exponent, and then `counted` is false.
//
// `plain` is false where the reading dropped more than blanks, thousands
// marks and one leading sign (`51°28'N`, `12-5`, `n/a`, `--5`, `1.2.3`).
struct MarksSeen {
    bool counted = false;
    bool plain = true;
    int commas = 0;
    int points = 0;
};

// The evidence of one numeric column over the whole table: the first line
// (1-based, as the run counts lines) that showed each kind, 0 for none.
struct MarkTally {
    long firstCommaLine = 0;
    long firstPointLine = 0;

    void Add(MarkEvidence evidence, long line) {
        if (evidence == MarkEvidence::Comma && firstCommaLine == 0) {
            firstCommaLine = line;
        } else if (evidence == MarkEvidence::Point && firstPointLine == 0) {
            firstPointLine = line;
        }
    }
    // Takes in the tally of other lines of the same column.
    void Merge(const MarkTally& other) {
        const auto first = [](long a, long b) {
            return a == 0 ? b : (b == 0 ? a : std::min(a, b));
        };
        firstCommaLine = first(firstCommaLine, other.firstCommaLine);
        firstPointLine = first(firstPointLine, other.firstPointLine);
    }
    // The decimal comma when some token showed it and none contradicted it;
    // otherwise the decimal point.
    DecimalMark Decide() const {
        return firstCommaLine != 0 && firstPointLine == 0 ? DecimalMark::Comma : DecimalMark::Point;
    }
    // Both kinds were seen: the column reads with the decimal point, and some
    // of its values are not the numbers they show.
    bool Conflicting() const { return firstCommaLine != 0 && firstPointLine != 0; }
    // Further tokens can change nothing (both kinds have been seen).
    bool Settled() const { return Conflicting(); }
    // False when `token` cannot add to what was seen, without reading it
    // whole: after the decimal point only the comma counts, which needs a
    // comma or several points in the token, and the other way round.
    bool MayChange(std::string_view token) const;
    // The same for a token whose marks were counted as it was read (`seen`);
    // reads the token only where they were not.
    bool MayChange(std::string_view token, const MarksSeen& seen) const;

private:
    bool MayChange(int commas, int points) const;
};

// The number a raw token of a numeric column stands for, as `mark` reads it
// (0 where it holds no digit; plus or minus infinity beyond the range of a
// double). `scratch` holds at least token.size() + 1 bytes. Counts the
// token's marks in `seen` when given.
double NumberValue(std::string_view token, DecimalMark mark, char* scratch,
                   MarksSeen* seen = nullptr);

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
                       char* out, char* scratch, MarksSeen* seen = nullptr);

// FormatColumnValue with the decimal point.
bool FormatColumnValue(FieldKind kind, std::string_view token, int width, char* out, char* scratch);

} // namespace varnoke
