// The strict reading of one numeric cell: its blanks and no-break spaces,
// the one pass that takes its digits, marks, sign and exponent apart
// (Scan), whether its blanks group thousands (BlanksFit), and the double
// they make (ValueOf). The number readers (NumberReading.cpp) and the column
// formatter (NumberFormat.cpp) both read every cell with it: it is defined
// here, inline, so that each unit compiles it beside its own per-cell code
// and no cell's reading calls into another unit.
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <varnoke/values.h>

namespace varnoke::scan {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

inline const NumberSymbols& SymbolsOr(const NumberSymbols* symbols) {
    return symbols != nullptr ? *symbols : Utf8NumberSymbols();
}

[[gnu::noinline]] inline std::size_t NoBreakSpaceAt(std::string_view text, std::size_t i,
                                                    const NumberSymbols& symbols) {
    return symbols.Match(NumberSymbols::Space, text, i);
}

// The length of a blank (or a no-break space) at text[i], 0 for none.
inline std::size_t BlankAt(std::string_view text, std::size_t i, const NumberSymbols& symbols) {
    if (text[i] == ' ') {
        return 1;
    }
    return (static_cast<unsigned char>(text[i]) & 0x80) != 0 ? NoBreakSpaceAt(text, i, symbols) : 0;
}

// The most digits a mantissa is read for as an integer: 10^19 - 1 is the
// largest such that fits in 64 bits.
inline constexpr std::size_t kMantissaDigits = 19;

// Exponents beyond this are kept at it: far beyond any double, and still far
// from overflowing the arithmetic below whatever the token's length.
inline constexpr std::int64_t kExponentLimit = std::int64_t{1} << 50;

// A token read as a number: in the scratch buffer a leading '-', the digits
// before the decimal mark, a '.' for the mark, and the digits after it, the
// text from_chars reads; and the exponent apart.
struct ScannedNumber {
    char* text = nullptr;
    std::size_t length = 0;
    std::size_t begin = 0;          // the first digit's index in `text`
    std::size_t integerDigits = 0;  // digits before the mark
    std::size_t fractionDigits = 0; // digits after the mark, past the '.'
    std::size_t leadingZeros = 0;   // zero digits before the first other one
    bool significant = false;       // some digit is not 0
    bool negative = false;
    std::int64_t exponent = 0;
    // The decimal mark was met once; the other mark `otherMarks` times;
    // the token was read to its end.
    bool marked = false;
    int otherMarks = 0;
    bool whole = false;
    bool plain = true;   // only blanks, the other mark and one sign were dropped
    bool spaced = false; // blanks or bytes that are not ASCII were dropped too

    std::size_t Digits() const { return integerDigits + fractionDigits; }
    // The k-th digit of the mantissa, the mark skipped.
    char Digit(std::size_t k) const { return text[begin + k + (k < integerDigits ? 0 : 1)]; }
    // The power of ten of the first digit that is not 0 (its value's order).
    std::int64_t Order() const {
        return static_cast<std::int64_t>(integerDigits) - static_cast<std::int64_t>(leadingZeros) -
               1 + exponent;
    }
};

// Copies the run of digits at text[i] on to scratch[n]; returns the index
// past it and moves `n` on as far. Eight bytes at a time while eight remain:
// all eight are copied, which fits, as `n` never passes `i`.
inline std::size_t CopyDigits(const char* text, std::size_t size, std::size_t i, char* scratch,
                              std::size_t& n) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
        constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7FULL;
        constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
        constexpr std::uint64_t kPastNine = 0x7676767676767676ULL; // 0x0A + 0x76 = 0x80
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, text + i, 8);
            std::memcpy(scratch + n, &word, 8);
            // A digit is 0x00 to 0x09 once 0x30 is taken off; a high bit
            // for every byte above that (the lowest bits: the first bytes).
            const std::uint64_t offset = word ^ kZeros;
            const std::uint64_t others = (((offset & kLow) + kPastNine) | offset) & kHighs;
            const std::size_t run =
                others == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(others)) / 8;
            i += run;
            n += run;
            if (run < 8) {
                return i;
            }
        }
    }
    while (i < size && IsDigit(text[i])) {
        scratch[n++] = text[i++];
    }
    return i;
}

// True when every blank inside `token`, read with `mark`, groups
// thousands, and every byte that is not ASCII is a no-break space of
// `symbols` (the reading dropped them all). A blank before or after the
// number is no group; one inside lies between a first group of one to
// three digits (the first not 0), or a group of three after such a blank,
// and three digits that end there, before the decimal mark and any
// thousands mark. Kept out of the reading loop: few cells hold blanks.
[[gnu::noinline]] inline bool BlanksFit(std::string_view token, DecimalMark mark,
                                        const NumberSymbols& symbols) {
    const char decimal = mark == DecimalMark::Comma ? ',' : '.';
    const char other = mark == DecimalMark::Comma ? '.' : ',';
    const char* const text = token.data();
    std::size_t begin = 0;
    for (std::size_t blank;
         begin < token.size() && (blank = BlankAt(token, begin, symbols)) != 0;) {
        begin += blank;
    }
    std::size_t end = begin; // past the last byte that is no blank
    for (std::size_t i = begin; i < token.size();) {
        const std::size_t blank = BlankAt(token, i, symbols);
        i += blank != 0 ? blank : 1;
        end = blank != 0 ? end : i;
    }
    std::size_t digits = 0;   // before the first blank
    bool zeroFirst = false;   // and the first of them is 0
    std::size_t groupEnd = 0; // where the last group after a blank ends; 0 for none
    bool marked = false;      // a decimal or thousands mark came before
    for (std::size_t i = begin; i < end;) {
        const char c = text[i];
        const std::size_t blank = BlankAt(token, i, symbols);
        if (blank == 0) {
            if ((static_cast<unsigned char>(c) & 0x80) != 0) {
                return false; // no space of the table's set
            }
            if (IsDigit(c) && groupEnd == 0 && !marked) {
                zeroFirst = zeroFirst || (digits == 0 && c == '0');
                ++digits;
            }
            if (c == other && groupEnd != 0) {
                return false; // blanks and thousands marks do not group one number
            }
            marked = marked || c == decimal || c == other;
            ++i;
            continue;
        }
        const std::size_t j = i + blank;
        const bool after = groupEnd == 0 ? digits >= 1 && digits <= 3 && !zeroFirst : i == groupEnd;
        if (!(IsDigit(text[i - 1]) && !marked && after && j + 3 <= end && IsDigit(text[j]) &&
              IsDigit(text[j + 1]) && IsDigit(text[j + 2]) &&
              (j + 3 == end || !IsDigit(text[j + 3])))) {
            return false;
        }
        groupEnd = j + 3;
        i = j;
    }
    return true;
}

// Reads `token` in one pass. The text written never outgrows the bytes
// consumed, so `scratch` needs no more than the token's length plus one.
inline ScannedNumber Scan(std::string_view token, DecimalMark mark, char* scratch) {
    const char decimal = mark == DecimalMark::Comma ? ',' : '.';
    const char other = mark == DecimalMark::Comma ? '.' : ',';
    // Counted in locals and stored once: every byte written to `scratch`
    // could otherwise alias the result's members.
    std::size_t n = 0;
    std::size_t integerDigits = 0;
    std::size_t fractionDigits = 0;
    std::size_t leadingZeros = 0;
    bool significant = false;
    bool negative = false;
    std::int64_t exponent = 0;
    bool signAllowed = true;
    bool marked = false;
    int otherMarks = 0;
    bool whole = true;
    bool plain = true;
    bool signSeen = false;
    bool spaced = false;
    const char* const text = token.data();
    const std::size_t size = token.size();
    std::size_t i = 0;
    while (i < size) {
        const char c = text[i];
        if (IsDigit(c)) {
            // A run of digits at once.
            const std::size_t start = i;
            if (!significant) {
                while (i < size && text[i] == '0') {
                    scratch[n++] = '0';
                    ++i;
                }
                leadingZeros += i - start;
                significant = i < size && IsDigit(text[i]);
            }
            i = CopyDigits(text, size, i, scratch, n);
            (marked ? fractionDigits : integerDigits) += i - start;
            signAllowed = false;
            continue;
        }
        if (c == decimal) {
            if (marked) {
                whole = false;
                break; // a second decimal mark ends the number
            }
            scratch[n++] = '.';
            marked = true;
            signAllowed = false;
        } else if (c == '-') {
            plain = plain && n == 0 && !signSeen;
            signSeen = true;
            if (signAllowed) {
                scratch[n++] = '-';
                negative = true;
                signAllowed = false;
            }
        } else if ((c == 'e' || c == 'E') && i > 0 && IsDigit(text[i - 1])) {
            std::size_t j = i + 1;
            const bool negativeExponent = j < size && text[j] == '-';
            if (j < size && (text[j] == '-' || text[j] == '+')) {
                ++j;
            }
            if (j < size && IsDigit(text[j])) {
                std::int64_t value = 0;
                for (; j < size && IsDigit(text[j]); ++j) {
                    if (value < kExponentLimit) {
                        value = value * 10 + (text[j] - '0');
                    }
                }
                exponent = negativeExponent ? -value : value;
                whole = j == size;
                break; // the exponent ends the number
            }
            plain = false;
        } else if (c == other) {
            ++otherMarks;
        } else if (c == '+' && n == 0 && !signSeen) {
            signSeen = true;
        } else if (c == ' ' || (static_cast<unsigned char>(c) & 0x80) != 0) {
            spaced = true; // a blank, or a byte that may be a no-break space: see BlanksFit
        } else {
            plain = false;
        }
        // Anything else is dropped.
        ++i;
    }
    ScannedNumber number;
    number.text = scratch;
    number.length = n;
    number.begin = negative ? 1 : 0;
    number.integerDigits = integerDigits;
    number.fractionDigits = fractionDigits;
    number.leadingZeros = leadingZeros;
    number.significant = significant;
    number.negative = negative;
    number.exponent = exponent;
    number.marked = marked;
    number.otherMarks = otherMarks;
    number.whole = whole;
    number.plain = plain && whole;
    number.spaced = spaced;
    return number;
}

// Beyond these orders a number is no double: infinity or zero.
inline constexpr std::int64_t kHugeOrder = 400;
inline constexpr std::int64_t kTinyOrder = -400;

// Every integer up to 2^53 is a double, and so is every power of ten up to
// 10^22.
inline constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 53;
inline constexpr std::int64_t kExactPowers = 22;
inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 10^0 to 10^19, the powers of ten a 64-bit integer holds.
inline constexpr auto kIntegerPowersOfTen = [] {
    std::array<std::uint64_t, kMantissaDigits + 1> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10; // past 10^19 it wraps, unused
    }
    return powers;
}();

// The `count` digits at `digits` as an integer; count <= 19.
inline std::uint64_t IntegerOf(const char* digits, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        value = value * 10 + static_cast<unsigned>(digits[k] - '0');
    }
    return value;
}

// The digits from the first that is not 0 on, the mark skipped, as an
// integer; at most kMantissaDigits of them. The digits before the mark and
// those after it are read apart, so that neither waits for the other.
inline std::uint64_t MantissaOf(const ScannedNumber& number) {
    const char* digits = number.text + number.begin;
    const char* fraction = digits + number.integerDigits + 1; // past the '.'
    const std::size_t first = number.leadingZeros;
    if (first >= number.integerDigits) {
        const std::size_t skipped = first - number.integerDigits;
        return IntegerOf(fraction + skipped, number.fractionDigits - skipped);
    }
    const std::uint64_t integer = IntegerOf(digits + first, number.integerDigits - first);
    const std::uint64_t decimals = IntegerOf(fraction, number.fractionDigits);
    return integer * kIntegerPowersOfTen[number.fractionDigits] + decimals;
}

// The number's value; appends the exponent to its text for from_chars.
inline double ValueOf(ScannedNumber& number, std::size_t capacity) {
    if (number.Digits() == 0) {
        return 0.0; // as atof reads "", "-" or "."
    }
    const double sign = number.negative ? -1.0 : 1.0;
    if (!number.significant) {
        return sign * 0.0;
    }
    const std::int64_t order = number.Order();
    if (order > kHugeOrder) {
        return sign * HUGE_VAL;
    }
    if (order < kTinyOrder) {
        return sign * 0.0;
    }
    // A mantissa and a power of ten that are both exact doubles give the
    // correctly rounded value in one multiplication or division, as
    // from_chars would (the usual fast path of decimal conversion). The
    // zeros before the first other digit add nothing to the mantissa, but
    // count among the decimals.
    const std::int64_t power = number.exponent - static_cast<std::int64_t>(number.fractionDigits);
    if (number.Digits() - number.leadingZeros <= kMantissaDigits && power >= -kExactPowers &&
        power <= kExactPowers) {
        const std::uint64_t exact = MantissaOf(number);
        if (exact <= kExactMantissa) {
            const auto mantissa = static_cast<double>(exact);
            const double scale = kPowersOfTen[static_cast<std::size_t>(power < 0 ? -power : power)];
            return sign * (power < 0 ? mantissa / scale : mantissa * scale);
        }
    }
    std::size_t length = number.length;
    if (number.exponent != 0) {
        // Within the orders above the exponent is the token's own, so its
        // text is no longer than the token's exponent part.
        number.text[length++] = 'e';
        const auto written =
            std::to_chars(number.text + length, number.text + capacity, number.exponent);
        length = static_cast<std::size_t>(written.ptr - number.text);
    }
    double value = 0.0;
    const auto result = std::from_chars(number.text, number.text + length, value);
    if (result.ec == std::errc::result_out_of_range) {
        return order > 0 ? sign * HUGE_VAL : sign * 0.0;
    }
    return value;
}

// What the scan saw of the marks, for the decimal tally.
inline void CountMarks(const ScannedNumber& number, DecimalMark mark, MarksSeen* seen) {
    if (seen == nullptr) {
        return;
    }
    const int decimals = number.marked ? 1 : 0;
    seen->counted = number.whole;
    seen->plain = number.plain;
    seen->integral = true;
    seen->degrees = false;
    seen->commas = mark == DecimalMark::Comma ? decimals : number.otherMarks;
    seen->points = mark == DecimalMark::Comma ? number.otherMarks : decimals;
}

// Reads a cell with `mark` (Scan, and BlanksFit for a cell whose blanks or
// other bytes were dropped) and counts its marks in `seen` when given.
inline ScannedNumber ReadCell(std::string_view token, DecimalMark mark, char* scratch,
                              MarksSeen* seen, const NumberSymbols* symbols) {
    ScannedNumber number = Scan(token, mark, scratch);
    if (number.spaced && number.plain) {
        number.plain = BlanksFit(token, mark, SymbolsOr(symbols));
    }
    CountMarks(number, mark, seen);
    return number;
}

} // namespace varnoke::scan
