#include <varnoke/values.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/CharsetTables.h"

namespace varnoke {

unsigned CountAttributeFields(const FieldList& fields) {
    unsigned count = 0;
    for (const FieldInfo& field : fields) {
        count += IsAttribute(field) ? 1 : 0;
    }
    return count;
}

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

bool ColumnLayoutOf(const FieldInfo& field, ColumnLayout& layout) {
    return IsAttribute(field) && LayoutFor(field.type, layout);
}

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

std::string KeepNumericChars(std::string_view source) {
    std::string result(source.size() + 1, '\0');
    result.resize(KeepNumericChars(source, result.data()));
    return result;
}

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
    return std::strtod(copy.c_str(), nullptr);
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

MarkEvidence EvidenceOfMark(char mark) {
    return mark == ',' ? MarkEvidence::Comma : MarkEvidence::Point;
}

MarkEvidence EvidenceOfOtherMark(char mark) {
    return mark == ',' ? MarkEvidence::Point : MarkEvidence::Comma;
}

} // namespace

bool MarkTally::MayChange(int commas, int points) const {
    if (commas + points == 0) {
        return false; // a token without a mark shows nothing
    }
    // A token shows the decimal comma only with a comma in it or several
    // points (thousands groups), and the decimal point the other way round;
    // a lone group has one mark, and counts only before either.
    return (firstCommaLine == 0 && (commas > 0 || points > 1)) ||
           (firstPointLine == 0 && (points > 0 || commas > 1)) ||
           (firstLoneLine == 0 && !Shows() && commas + points == 1);
}

bool MarkTally::MayChange(std::string_view token) const {
    if (Settled()) {
        return false;
    }
    int commas = 0;
    int points = 0;
    for (const char c : token) {
        commas += c == ',' ? 1 : 0;
        points += c == '.' ? 1 : 0;
    }
    return MayChange(commas, points);
}

bool MarkTally::MayChange(std::string_view token, const MarksSeen& seen) const {
    if (!seen.counted) {
        return MayChange(token);
    }
    return !Settled() && MayChange(seen.commas, seen.points);
}

void NumberSymbols::Add(Kind kind, std::string_view text) {
    if (text.empty() || text.size() > sizeof(Bytes::text)) {
        return;
    }
    for (Bytes& entry : bytes[kind]) {
        if (entry.length == 0) {
            entry.length = static_cast<std::uint8_t>(text.size());
            std::memcpy(entry.text, text.data(), text.size());
            return;
        }
        if (std::string_view(entry.text, entry.length) == text) {
            return;
        }
    }
}

const NumberSymbols& Utf8NumberSymbols() {
    static const NumberSymbols symbols = [] {
        NumberSymbols utf8;
        utf8.Add(NumberSymbols::Space, "\xC2\xA0");     // U+00A0
        utf8.Add(NumberSymbols::Space, "\xE2\x80\xAF"); // U+202F
        utf8.Add(NumberSymbols::Degree, "\xC2\xB0");
        utf8.Add(NumberSymbols::Prime, "\xE2\x80\xB2");
        utf8.Add(NumberSymbols::DoublePrime, "\xE2\x80\xB3");
        return utf8;
    }();
    return symbols;
}

namespace {

const NumberSymbols& SymbolsOr(const NumberSymbols* symbols) {
    return symbols != nullptr ? *symbols : Utf8NumberSymbols();
}

[[gnu::noinline]] std::size_t NoBreakSpaceAt(std::string_view text, std::size_t i,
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

} // namespace

TokenShape ShapeOf(std::string_view token, const NumberSymbols* given) {
    const NumberSymbols& symbols = SymbolsOr(given);
    std::size_t begin = 0;
    std::size_t end = token.size();
    for (std::size_t n; begin < end && (n = BlankAt(token, begin, symbols)) != 0;) {
        begin += n;
    }
    while (end > begin) {
        // A blank, or a no-break space, ends the token.
        std::size_t n = 0;
        for (std::size_t length = 1; length <= 3 && length <= end - begin && n == 0; ++length) {
            if (BlankAt(token, end - length, symbols) == length) {
                n = length;
            }
        }
        if (n == 0) {
            break;
        }
        end -= n;
    }
    const char* const text = token.data();
    std::size_t p = begin;
    if (p < end && (text[p] == '-' || text[p] == '+')) {
        ++p;
    }
    // The mantissa is runs of digits between single marks (a blank is a
    // mark ' ' here). `first` is the first mark, `other` a different mark
    // after it, which must be the last; `grouped` says whether the runs so
    // far can be thousands groups: one to three digits, the first not 0,
    // then runs of three after each `first`.
    char first = 0;
    char other = 0;
    int marks = 0;
    bool digits = false;
    bool grouped = false;
    bool exponent = false;
    std::size_t run = 0;
    TokenShape none;
    while (p < end) {
        const char c = text[p];
        std::size_t blank = 0;
        if (IsDigit(c)) {
            const std::size_t start = p;
            while (p < end && IsDigit(text[p])) {
                ++p;
            }
            if (marks == 0 && run == 0) {
                grouped = c != '0';
            }
            run += p - start;
            digits = true;
        } else if (c == ',' || c == '.' || (blank = BlankAt(token, p, symbols)) != 0) {
            const char mark = blank != 0 ? ' ' : c;
            if (other != 0) {
                return none; // a mark after the decimals' mark
            }
            grouped = grouped && (marks == 0 ? run <= 3 : run == 3);
            if (marks == 0) {
                first = mark;
            } else if (mark != first) {
                if (mark == ' ') {
                    return none; // blanks group only before every mark
                }
                other = mark;
            }
            ++marks;
            run = 0;
            p += blank != 0 ? blank : 1;
        } else if ((c == 'e' || c == 'E') && run > 0) {
            ++p;
            if (p < end && (text[p] == '+' || text[p] == '-')) {
                ++p;
            }
            if (p == end) {
                return none;
            }
            for (; p < end; ++p) {
                if (!IsDigit(text[p])) {
                    return none;
                }
            }
            exponent = true;
            break;
        } else {
            return none;
        }
    }
    if (!digits || marks == 0) {
        return none;
    }
    if (exponent) {
        // Scientific notation never groups thousands.
        return {marks == 1 && first != ' ' ? EvidenceOfMark(first) : MarkEvidence::None, 0};
    }
    if (other != 0) {
        // `1,234.5`, `1.234,56`, `1 234,5`: groups of one mark, then the
        // decimal mark.
        return {grouped ? EvidenceOfMark(other) : MarkEvidence::None, 0};
    }
    if (first == ' ') {
        return none; // blanks alone: `1 234`, or no number
    }
    grouped = grouped && run == 3;
    if (marks == 1) {
        return grouped ? TokenShape{MarkEvidence::None, first}
                       : TokenShape{EvidenceOfMark(first), 0};
    }
    // Several of one mark: only thousands groups make a number of them, and
    // then the decimal mark is the other one.
    return {grouped ? EvidenceOfOtherMark(first) : MarkEvidence::None, 0};
}

MarkEvidence EvidenceOf(std::string_view token, const NumberSymbols* symbols) {
    return ShapeOf(token, symbols).evidence;
}

DecimalMark MarkFor(const ColumnReading& reading, std::string_view token,
                    const NumberSymbols* symbols) {
    switch (reading.rule) {
    case MarkRule::Fixed:
        break;
    case MarkRule::LoneGroups:
        // Read with the other mark, the group's mark is a thousands mark.
        if (const char lone = ShapeOf(token, symbols).lone; lone != 0) {
            return lone == '.' ? DecimalMark::Comma : DecimalMark::Point;
        }
        break;
    case MarkRule::ByCell:
        switch (ShapeOf(token, symbols).evidence) {
        case MarkEvidence::Comma:
            return DecimalMark::Comma;
        case MarkEvidence::Point:
            return DecimalMark::Point;
        case MarkEvidence::None:
            break;
        }
        break;
    }
    return reading.mark;
}

TableMarks DecideMarks(const std::vector<MarkTally>& tallies, const std::vector<bool>& integer) {
    bool commas = false;
    bool points = false;
    bool mixed = false;
    for (const MarkTally& tally : tallies) {
        mixed = mixed || tally.Conflicting();
        commas = commas || (tally.firstCommaLine != 0 && tally.firstPointLine == 0);
        points = points || (tally.firstPointLine != 0 && tally.firstCommaLine == 0);
    }
    TableMarks marks;
    using Verdict = TableMarks::Verdict;
    marks.verdict = commas && points ? Verdict::Disagree
                    : commas         ? Verdict::Comma
                    : points         ? Verdict::Point
                    : mixed          ? Verdict::Mixed
                                     : Verdict::None;
    const DecimalMark table =
        marks.verdict == Verdict::Comma ? DecimalMark::Comma : DecimalMark::Point;
    marks.readings.resize(tallies.size());
    for (std::size_t i = 0; i < tallies.size(); ++i) {
        const MarkTally& tally = tallies[i];
        ColumnReading& reading = marks.readings[i];
        reading.mark = table;
        if (tally.Conflicting()) {
            reading.rule = MarkRule::ByCell;
        } else if (marks.verdict == Verdict::Disagree) {
            reading.mark = tally.Decide(); // its own, or the decimal point
        } else if (marks.verdict == Verdict::None && i < integer.size() && integer[i]) {
            reading.rule = MarkRule::LoneGroups;
        }
    }
    return marks;
}

namespace {

// The most digits a mantissa is read for as an integer: 10^19 - 1 is the
// largest such that fits in 64 bits.
constexpr std::size_t kMantissaDigits = 19;

// Exponents beyond this are kept at it: far beyond any double, and still far
// from overflowing the arithmetic below whatever the token's length.
constexpr std::int64_t kExponentLimit = std::int64_t{1} << 50;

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
std::size_t CopyDigits(const char* text, std::size_t size, std::size_t i, char* scratch,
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
[[gnu::noinline]] bool BlanksFit(std::string_view token, DecimalMark mark,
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
ScannedNumber Scan(std::string_view token, DecimalMark mark, char* scratch) {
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
constexpr std::int64_t kHugeOrder = 400;
constexpr std::int64_t kTinyOrder = -400;

// Every integer up to 2^53 is a double, and so is every power of ten up to
// 10^22.
constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 53;
constexpr std::int64_t kExactPowers = 22;
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 10^0 to 10^19, the powers of ten a 64-bit integer holds.
constexpr auto kIntegerPowersOfTen = [] {
    std::array<std::uint64_t, kMantissaDigits + 1> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10; // past 10^19 it wraps, unused
    }
    return powers;
}();

// The `count` digits at `digits` as an integer; count <= 19.
std::uint64_t IntegerOf(const char* digits, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        value = value * 10 + static_cast<unsigned>(digits[k] - '0');
    }
    return value;
}

// The digits from the first that is not 0 on, the mark skipped, as an
// integer; at most kMantissaDigits of them. The digits before the mark and
// those after it are read apart, so that neither waits for the other.
std::uint64_t MantissaOf(const ScannedNumber& number) {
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
double ValueOf(ScannedNumber& number, std::size_t capacity) {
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

// What the scan saw of the marks, for the decimal tally.
void CountMarks(const ScannedNumber& number, DecimalMark mark, MarksSeen* seen) {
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

} // namespace

double NumberValue(std::string_view token, DecimalMark mark, char* scratch, MarksSeen* seen,
                   const NumberSymbols* symbols) {
    ScannedNumber number = Scan(token, mark, scratch);
    if (number.spaced && number.plain) {
        number.plain = BlanksFit(token, mark, SymbolsOr(symbols));
    }
    CountMarks(number, mark, seen);
    return ValueOf(number, token.size() + 1);
}

double NumericValue(std::string_view token, char* scratch) {
    return NumberValue(token, DecimalMark::Point, scratch);
}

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
        ScannedNumber number = Scan(token, mark, scratch);
        if (number.spaced && number.plain) {
            number.plain = BlanksFit(token, mark, SymbolsOr(symbols));
        }
        CountMarks(number, mark, seen);
        if (seen != nullptr && (number.fractionDigits != 0 || number.exponent < 0)) {
            seen->integral = Integral(number);
        }
        return FormatIntegerPart(number, width, out);
    }
    case FieldKind::Float: {
        ScannedNumber number = Scan(token, mark, scratch);
        if (number.spaced && number.plain) {
            number.plain = BlanksFit(token, mark, SymbolsOr(symbols));
        }
        CountMarks(number, mark, seen);
        if (FormatPlainFloat(number, width, out)) {
            return true;
        }
        return FormatFloat(ValueOf(number, token.size() + 1), kFloatColumn.decimals, width, out);
    }
    }
    std::memset(out, ' ', static_cast<std::size_t>(width));
    return false;
}

namespace {

// The hemisphere a letter names on `axis`: 1 (N, E), -1 (S, W), 0 for a
// letter of the other axis, and 2 for no such letter.
int HemisphereOf(char c, Axis axis) {
    switch (c) {
    case 'N':
    case 'n':
        return axis == Axis::Y ? 1 : 0;
    case 'S':
    case 's':
        return axis == Axis::Y ? -1 : 0;
    case 'E':
    case 'e':
        return axis == Axis::X ? 1 : 0;
    case 'W':
    case 'w':
        return axis == Axis::X ? -1 : 0;
    default:
        return 2;
    }
}

} // namespace

bool ReadDegrees(std::string_view token, Axis axis, DecimalMark mark, const NumberSymbols* given,
                 double& value) {
    const NumberSymbols& symbols = SymbolsOr(given);
    const char decimal = mark == DecimalMark::Comma ? ',' : '.';
    const std::size_t size = token.size();
    std::size_t p = 0;
    const auto skipBlanks = [&] {
        for (std::size_t blank; p < size && (blank = BlankAt(token, p, symbols)) != 0;) {
            p += blank;
        }
    };
    skipBlanks();
    int sign = 0; // from a hemisphere or a sign
    if (p < size) {
        const int hemisphere = HemisphereOf(token[p], axis);
        if (hemisphere == 0) {
            return false;
        }
        if (hemisphere != 2) {
            sign = hemisphere;
            ++p;
            skipBlanks();
        }
    }
    bool signed_ = false;
    if (sign == 0 && p < size && (token[p] == '-' || token[p] == '+')) {
        sign = token[p] == '-' ? -1 : 1;
        signed_ = true;
        ++p;
    }
    // Degrees, minutes and seconds, in that order; decimals end them.
    double parts[3] = {0, 0, 0};
    int last = -1;
    bool decimals = false;
    while (p < size && IsDigit(token[p]) && !decimals) {
        char digits[40];
        std::size_t n = 0;
        for (; p < size && IsDigit(token[p]); ++p) {
            if (n + 2 >= sizeof digits) {
                return false;
            }
            digits[n++] = token[p];
        }
        if (p + 1 < size && token[p] == decimal && IsDigit(token[p + 1])) {
            digits[n++] = '.';
            for (++p; p < size && IsDigit(token[p]); ++p) {
                if (n + 1 >= sizeof digits) {
                    return false;
                }
                digits[n++] = token[p];
            }
            decimals = true;
        }
        int part = -1;
        std::size_t length = 0;
        if ((length = symbols.Match(NumberSymbols::Degree, token, p)) != 0) {
            part = 0;
        } else if (p + 1 < size && token[p] == '\'' && token[p + 1] == '\'') {
            part = 2, length = 2;
        } else if (p < size && token[p] == '\'') {
            part = 1, length = 1;
        } else if (p < size && token[p] == '"') {
            part = 2, length = 1;
        } else if ((length = symbols.Match(NumberSymbols::Prime, token, p)) != 0) {
            part = 1;
        } else if ((length = symbols.Match(NumberSymbols::DoublePrime, token, p)) != 0) {
            part = 2;
        }
        if (part <= last || (last == -1 && part != 0)) {
            return false; // no sign, or not in order
        }
        std::from_chars(digits, digits + n, parts[part]);
        last = part;
        p += length;
        skipBlanks();
    }
    if (last == -1) {
        return false;
    }
    if (sign == 0 || signed_) {
        // A hemisphere after the number.
        if (p < size) {
            const int hemisphere = HemisphereOf(token[p], axis);
            if (hemisphere == 0 || hemisphere == 2 || signed_) {
                return false;
            }
            sign = hemisphere;
            ++p;
            skipBlanks();
        }
    }
    if (p != size || parts[1] >= 60 || parts[2] >= 60) {
        return false;
    }
    const double degrees = parts[0] + parts[1] / 60 + parts[2] / 3600;
    if (degrees > (axis == Axis::X ? 180 : 90)) {
        return false;
    }
    value = sign < 0 ? -degrees : degrees;
    return true;
}

bool FormatColumnValue(FieldKind kind, std::string_view token, int width, char* out,
                       char* scratch) {
    return FormatColumnValue(kind, DecimalMark::Point, token, width, out, scratch);
}

} // namespace varnoke
