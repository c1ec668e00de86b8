/*
 * Judges whether decoded text looks real. A word passes when some language tied to the code page
 * has every neighbouring pair with a non-ASCII letter in its table; Hangul and Han are looked up
 * one character at a time. The lookups are binary searches, so the tables must stay sorted.
 */
#include "text/detect/WordEvidence.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace varnoke::word_evidence {
namespace {

struct LanguagePairs {
    const char* language;
    int codePages[2];
    std::span<const std::uint64_t> pairs; // sorted
};

#include "text/detect/LetterPairs.inc"

constexpr int kMacRoman = 10000;
constexpr char32_t kStart = 1;
constexpr char32_t kEnd = 2;

bool Serves(const LanguagePairs& language, int codePage) {
    // Mac Roman has no entry of its own and borrows the languages of 1252.
    const int page = codePage == kMacRoman ? 1252 : codePage;
    return std::find(std::begin(language.codePages), std::end(language.codePages), page) !=
           std::end(language.codePages);
}

bool Holds(const LanguagePairs& language, char32_t a, char32_t b) {
    const std::uint64_t key = std::uint64_t{a} << 32 | b;
    return std::binary_search(language.pairs.begin(), language.pairs.end(), key);
}

// The word's edges count as letters, so a lone U+00E9 needs both (1, E9) and (E9, 2). Pairs wholly
// in ASCII are skipped, so a plain ASCII word, or an empty one, passes.
bool ReadsAsWordOf(const LanguagePairs& language, std::u32string_view word) {
    char32_t prev = kStart;
    for (std::size_t i = 0; i <= word.size(); ++i) {
        const char32_t c = i < word.size() ? word[i] : kEnd;
        if ((prev >= 0x80 || (c >= 0x80 && c != kEnd)) && !Holds(language, prev, c)) {
            return false;
        }
        prev = c;
    }
    return true;
}

} // namespace

char32_t Fold(char32_t c) {
    // U+00D7 is the multiplication sign; adding 0x20 would make it the division sign.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 0x20;
    }
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs start on even code points, but from U+0139 to U+0148 and
        // from U+0179 to U+017E on odd ones.
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // U+0106 is even and becomes U+0107; U+0139 lies in an odd range and becomes U+013A.
        return (c % 2 == 1) == oddPairs ? c + 1 : c;
    }
    return c == 0x178 ? 0xFF : c;
}

bool IsPlausibleWord(std::u32string_view word, int codePage) {
    return std::any_of(std::begin(kLanguagePairs), std::end(kLanguagePairs),
                       [&](const LanguagePairs& language) {
                           return Serves(language, codePage) && ReadsAsWordOf(language, word);
                       });
}

bool IsSeenHangul(char32_t syllable) {
    // The bound comes before the cast, which would otherwise cut 0x1AC00 down to 0xAC00.
    return syllable <= 0xFFFF && std::binary_search(std::begin(kHangulSeen), std::end(kHangulSeen),
                                                    static_cast<char16_t>(syllable));
}

bool IsSeenHan(char32_t c) {
    return c <= 0xFFFF &&
           std::binary_search(std::begin(kHanSeen), std::end(kHanSeen), static_cast<char16_t>(c));
}

} // namespace varnoke::word_evidence
