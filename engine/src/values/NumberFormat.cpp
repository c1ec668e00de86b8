// Formatting numbers into the bytes a dBASE column stores: a double printed
// with its decimals (FormatFixed, FormatFloat), a filtered token's integer
// (FormatInteger), and a raw cell as its column's kind stores it
// (FormatColumnValue: a String cut and padded, an Integer's exact integer
// part, a Float from its own digits where they suffice), every value
// right-aligned in the column's width.
#include <varnoke/values.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/Utf8.h"
#include "values/NumberScan.h"

namespace varnoke {

using scan::ReadCell;
using scan::ScannedNumber;
using scan::ValueOf;

namespace {

// The integer part of the number, exact, right-aligned in `width` bytes, or
// blank when its sign and digits need more.
bool FormatIntegerPart(const ScannedNumber& number, int width, char* out) {
    const auto w = static_cast<std::size_t>(width);
    // The digits before the decimal point once the exponent has moved it.
    const std::int64_t end = static_cast<std::int64_t>(number.integerDigits) + number.exponent;
    const auto first = static_cast<std::int64_t>(number.leadingZeros);
    if (!number.significant || end <= first) {
        std::memset(out, ' ', w - 1);
        out[w - 1] = '0'; // never "-0"
        return true;
    }
    const std::int64_t length = end - first + (number.negative ? 1 : 0);
    if (length > width) {
        std::memset(out, ' ', w);
        return false;
    }
    char* p = out + (w - static_cast<std::size_t>(length));
    std::memset(out, ' ', static_cast<std::size_t>(p - out));
    if (number.negative) {
        *p++ = '-';
    }
    const std::size_t digits = number.Digits();
    for (auto k = static_cast<std::size_t>(first); k < static_cast<std::size_t>(end); ++k) {
        *p++ = k < digits ? number.Digit(k) : '0';
    }
    return true;
}

void StoreRightAligned(const char* text, std::size_t length, int width, char* out) {
    const auto w = static_cast<std::size_t>(width);
    if (length >= w) {
        std::memcpy(out, text, w); // the library keeps the leftmost bytes
        return;
    }
    std::memset(out, ' ', w - length);
    std::memcpy(out + (w - length), text, length);
}

// A Float column's bytes for a plain decimal (no exponent) of at most six
// integer digits and eight decimals, from its own digits: its double, within
// 2^-31 of it, prints with eight decimals as exactly these digits, so this
// gives FormatFloat's bytes without a conversion each way. False for any
// other number.
bool FormatPlainFloat(const ScannedNumber& number, int width, char* out) {
    constexpr std::size_t kDecimals = 8;
    constexpr std::size_t kIntegerDigits = 6;
    if (number.exponent != 0 || number.Digits() == 0 || number.fractionDigits > kDecimals) {
        return false;
    }
    const std::size_t first = std::min(number.leadingZeros, number.integerDigits);
    const std::size_t integerDigits = number.integerDigits - first;
    if (integerDigits > kIntegerDigits) {
        return false;
    }
    char text[1 + kIntegerDigits + 1 + kDecimals];
    std::size_t length = 0;
    if (number.negative) {
        text[length++] = '-'; // also for a zero, as "-0" prints
    }
    if (integerDigits == 0) {
        text[length++] = '0';
    }
    for (std::size_t k = first; k < number.integerDigits; ++k) {
        text[length++] = number.Digit(k);
    }
    text[length++] = '.';
    for (std::size_t k = 0; k < kDecimals; ++k) {
        text[length++] = k < number.fractionDigits ? number.Digit(number.integerDigits + k) : '0';
    }
    StoreRightAligned(text, length, width, out);
    return true;
}

// True when the integer part of the number drops no digit but 0s.
bool Integral(const ScannedNumber& number) {
    const std::size_t digits = number.Digits();
    const std::int64_t end = static_cast<std::int64_t>(number.integerDigits) + number.exponent;
    if (!number.significant || end >= static_cast<std::int64_t>(digits)) {
        return true;
    }
    for (auto k = static_cast<std::size_t>(std::max<std::int64_t>(end, 0)); k < digits; ++k) {
        if (number.Digit(k) != '0') {
            return false;
        }
    }
    return true;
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
        length =
            static_cast<std::size_t>(std::snprintf(text, sizeof text, "%.*f", decimals, value));
    }
    StoreRightAligned(text, length, width, out);
}

bool FormatFloat(double value, int decimals, int width, char* out) {
    const auto w = static_cast<std::size_t>(width);
    // Wide enough for the largest double printed in full with its decimals.
    char text[512];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    const auto length = static_cast<std::size_t>(result.ptr - text);
    const void* point = std::memchr(text, '.', length);
    const std::size_t integerPart =
        point != nullptr ? static_cast<std::size_t>(static_cast<const char*>(point) - text)
                         : length;
    if (!std::isfinite(value) || result.ec != std::errc() || integerPart > w) {
        std::memset(out, ' ', w);
        return false;
    }
    StoreRightAligned(text, length, width, out);
    return true;
}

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

bool FormatColumnValue(FieldKind kind, DecimalMark mark, std::string_view token, int width,
                       char* out, char* scratch, MarksSeen* seen, const NumberSymbols* symbols) {
    switch (kind) {
    case FieldKind::String: {
        const std::size_t kept = Utf8SafeCut(token, static_cast<std::size_t>(width));
        std::memcpy(out, token.data(), kept);
        std::memset(out + kept, ' ', static_cast<std::size_t>(width) - kept);
        return true;
    }
    case FieldKind::Integer: {
        ScannedNumber number = ReadCell(token, mark, scratch, seen, symbols);
        if (seen != nullptr && (number.fractionDigits != 0 || number.exponent < 0)) {
            seen->integral = Integral(number);
        }
        return FormatIntegerPart(number, width, out);
    }
    case FieldKind::Float: {
        ScannedNumber number = ReadCell(token, mark, scratch, seen, symbols);
        if (FormatPlainFloat(number, width, out)) {
            return true;
        }
        return FormatFloat(ValueOf(number, token.size() + 1), kFloatColumn.decimals, width, out);
    }
    }
    std::memset(out, ' ', static_cast<std::size_t>(width));
    return false;
}

bool FormatColumnValue(FieldKind kind, std::string_view token, int width, char* out,
                       char* scratch) {
    return FormatColumnValue(kind, DecimalMark::Point, token, width, out, scratch);
}

} // namespace varnoke
