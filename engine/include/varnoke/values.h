// How a text token becomes the bytes stored in a table column. Shared by the
// attribute writer and the conversion run, so both store the same bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include <varnoke/engine.h>

namespace varnoke {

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

// The number of leading bytes of `text` to keep when it must fit in
// `maxBytes`: the cut never splits a UTF-8 character of valid UTF-8 text;
// text that is not valid UTF-8 is cut at the byte.
std::size_t Utf8SafeCut(std::string_view text, std::size_t maxBytes);

// The value of a token filtered by KeepNumericChars, as the C library's atof
// reads it (0 where it holds no number).
double ParseFiltered(std::string_view filtered);

// The coordinate (or Float value) a raw token stands for: KeepNumericChars,
// then ParseFiltered. `scratch` holds at least token.size() + 1 bytes.
double NumericValue(std::string_view token, char* scratch);

// Writes the `width` bytes a numeric column stores for `value` printed with
// `decimals` decimals, right-aligned, cut to the width from the right as the
// table library cuts a value that is too long.
void FormatFixed(double value, int decimals, int width, char* out);

// Writes the `width` bytes an Integer column stores for a token filtered by
// KeepNumericChars: the optional sign and the leading digits, right-aligned.
// A number whose digits and sign do not fit the width is stored blank (the
// table's empty value) rather than cut into a different number; returns
// false then.
bool FormatInteger(std::string_view filtered, int width, char* out);

// Writes the `width` bytes a column of `kind` stores for the raw `token`
// (String: the token cut to the width and padded with blanks). `scratch`
// holds at least token.size() + 1 bytes.
void FormatColumnValue(FieldKind kind, std::string_view token, int width, char* out, char* scratch);

} // namespace varnoke
