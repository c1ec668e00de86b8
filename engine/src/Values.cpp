/*
 * Turns text tokens into the fixed-width bytes of table columns. Numeric tokens are first filtered
 * down to digits, points and a leading minus; floats are then parsed and printed with fixed
 * decimals, while integers are copied digit by digit. Strings are cut where no UTF-8 character is
 * split. Formatted fields fill their width exactly, padded with spaces and without a terminating
 * NUL. Nothing is kept between calls: the caller supplies the output and scratch buffers and must
 * size them.
 */
#include <varnoke/values.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace varnoke {

bool LayoutFor(FieldKind kind, ColumnLayout& layout) {
    switch (kind) {
    case FieldKind::String:
        layout = kStringColumn;
        return true;
    case FieldKind::Integer:
        layout = kIntegerColumn;
        return true;
    case FieldKind::Float:
        layout = kFloatColumn;
        return true;
    }
    return false;
}

// The layout is written only when the result is true, since the checks before LayoutFor
// short-circuit.
bool ColumnLayoutOf(const FieldInfo& field, ColumnLayout& layout) {
    return field.exported && !field.isX && !field.isY && LayoutFor(field.type, layout);
}

// The destination needs room for the whole source plus the NUL. Other characters are dropped and
// their neighbours close up, and a minus counts only before the first digit or point: "$-5-3"
// becomes "-53".
std::size_t KeepNumericChars(std::string_view source, char* destination) {
    std::size_t length = 0;
    bool signAllowed = true;
    for (char c : source) {
        if ((c >= '0' && c <= '9') || c == '.') {
            destination[length++] = c;
            signAllowed = false;
        } else if (c == '-' && signAllowed) {
            destination[length++] = c;
            signAllowed = false;
        }
    }
    destination[length] = '\0';
    return length;
}

// The extra byte takes the NUL written by the other overload; the resize then cuts it off again.
std::string KeepNumericChars(std::string_view source) {
    std::string result(source.size() + 1, '\0');
    result.resize(KeepNumericChars(source, result.data()));
    return result;
}

namespace {

// Length of the UTF-8 sequence that starts at text[i], 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    char32_t minimum;
    char32_t value;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Well-formed bits are not enough: overlong forms, surrogates and values past U+10FFFF are
    // refused too. C0 80, for instance, decodes to 0, below the minimum of 0x80 for two bytes.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

// Steps back from the limit until the first byte left out starts a character. "a" followed by a
// two-byte character, cut at 2, has a continuation byte at index 2, so only 1 byte is kept. Text
// that is not valid UTF-8 as a whole is cut at the limit itself.
std::size_t Utf8SafeCut(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text.size();
    }
    if (!IsValidUtf8(text)) {
        return maxBytes;
    }
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

// Parsing stops at the first character that no longer fits, so "1.2.3" gives 1.2.
double ParseFiltered(std::string_view filtered) {
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(filtered.data(), filtered.data() + filtered.size(), value);
    (void)end;
    if (error == std::errc()) {
        return value;
    }
    // No number, or one beyond the range of a double: the C library decides
    // (0, or plus or minus infinity, or the nearest subnormal).
    const std::string copy(filtered);
    // strtod needs a terminating NUL, which a view does not promise, hence the copy.
    return std::strtod(copy.c_str(), nullptr);
}

double NumericValue(std::string_view token, char* scratch) {
    return ParseFiltered(std::string_view(scratch, KeepNumericChars(token, scratch)));
}

namespace {

// Writes exactly the width: "42" in 5 bytes becomes three spaces and the two digits.
void StoreRightAligned(const char* text, std::size_t length, int width, char* out) {
    const auto w = static_cast<std::size_t>(width);
    if (length >= w) {
        std::memcpy(out, text, w); // the library keeps the leftmost bytes
        return;
    }
    std::memset(out, ' ', w - length);
    std::memcpy(out + (w - length), text, length);
}

} // namespace

void FormatFixed(double value, int decimals, int width, char* out) {
    // Wide enough for the largest double printed in full with its decimals.
    char text[512];
    std::size_t length;
    if (std::isfinite(value)) {
        const auto result =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        length = static_cast<std::size_t>(result.ptr - text);
    } else {
        // Infinities and NaN have no digits to print and come out as the C library's words for
        // them.
        length =
            static_cast<std::size_t>(std::snprintf(text, sizeof text, "%.*f", decimals, value));
    }
    StoreRightAligned(text, length, width, out);
}

// Works on the digits as text, so no integer type limits their number, only the width. It stops at
// the first character that is not a digit: "-007.9" in 4 bytes gives two spaces and "-7". A number
// that does not fit leaves the field blank and returns false, rather than storing a shortened
// value.
bool FormatInteger(std::string_view filtered, int width, char* out) {
    std::size_t i = 0;
    const bool negative = !filtered.empty() && filtered[0] == '-';
    if (negative) {
        ++i;
    }
    while (i < filtered.size() && filtered[i] == '0') {
        ++i; // leading zeros print as nothing
    }
    const std::size_t first = i;
    while (i < filtered.size() && filtered[i] >= '0' && filtered[i] <= '9') {
        ++i;
    }
    const std::size_t digits = i - first;
    if (digits == 0) {
        StoreRightAligned("0", 1, width, out); // atoi's 0, never "-0"
        return true;
    }
    // The minus takes a place as well: "-1234" needs a width of 5.
    const std::size_t length = digits + (negative ? 1 : 0);
    if (length > static_cast<std::size_t>(width)) {
        std::memset(out, ' ', static_cast<std::size_t>(width));
        return false;
    }
    char* p = out + (static_cast<std::size_t>(width) - length);
    std::memset(out, ' ', static_cast<std::size_t>(p - out));
    if (negative) {
        *p++ = '-';
    }
    std::memcpy(p, filtered.data() + first, digits);
    return true;
}

// The output must hold the full width, and for numbers the scratch buffer must hold the token plus
// a NUL. An integer too long for the column shows up here only as blanks.
void FormatColumnValue(FieldKind kind, std::string_view token, int width, char* out,
                       char* scratch) {
    switch (kind) {
    case FieldKind::String: {
        const std::size_t kept = Utf8SafeCut(token, static_cast<std::size_t>(width));
        std::memcpy(out, token.data(), kept);
        std::memset(out + kept, ' ', static_cast<std::size_t>(width) - kept);
        return;
    }
    case FieldKind::Integer: {
        const std::size_t length = KeepNumericChars(token, scratch);
        FormatInteger(std::string_view(scratch, length), width, out);
        return;
    }
    case FieldKind::Float:
        FormatFixed(NumericValue(token, scratch), kFloatColumn.decimals, width, out);
        return;
    }
    // Reached only by a kind outside the three cases; the field is still filled, so no stale bytes
    // remain in it.
    std::memset(out, ' ', static_cast<std::size_t>(width));
}

} // namespace varnoke
