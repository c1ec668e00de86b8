// Reading cells as numbers: the filtered reading (KeepNumericChars,
// ParseFiltered), what a token shows of its column's decimal mark and the
// tallies and verdict the run takes from that (ShapeOf, MarkTally,
// DecideMarks, MarkFor), a cell's value (NumberValue, through the strict
// reading in NumberScan.h) and coordinates in degrees, minutes and seconds
// (ReadDegrees).
#include <varnoke/values.h>

#include <charconv>
#include <cstdlib>
#include <string>

#include "values/NumberScan.h"

namespace varnoke {

using scan::BlankAt;
using scan::IsDigit;
using scan::ReadCell;
using scan::ScannedNumber;
using scan::SymbolsOr;
using scan::ValueOf;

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

double NumberValue(std::string_view token, DecimalMark mark, char* scratch, MarksSeen* seen,
                   const NumberSymbols* symbols) {
    ScannedNumber number = ReadCell(token, mark, scratch, seen, symbols);
    return ValueOf(number, token.size() + 1);
}

double NumericValue(std::string_view token, char* scratch) {
    return NumberValue(token, DecimalMark::Point, scratch);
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
} // namespace varnoke
