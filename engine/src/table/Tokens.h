// Splitting a line at TABs: a run of TABs is one separator, and TABs at the
// start or end of a line produce no token.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace varnoke {

// The first TAB in [p, end), or end. Eight bytes at a time: tokens are
// short, and a call to memchr costs more than the search.
inline const char* FindTab(const char* p, const char* const end) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    constexpr std::uint64_t kTabs = kOnes * '\t';
    while (std::endian::native == std::endian::little && end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        // A high bit for each byte that was a TAB, exact up to the first
        // one (little-endian: the lowest bits are the first bytes).
        const std::uint64_t x = word ^ kTabs;
        const std::uint64_t tabs = (x - kOnes) & ~x & kHighs;
        if (tabs != 0) {
            return p + std::countr_zero(tabs) / 8;
        }
        p += 8;
    }
    while (p < end && *p != '\t') {
        ++p;
    }
    return p;
}

// Calls `visit` with each token in order until it returns false.
template <typename Visit> void ForEachToken(std::string_view line, Visit&& visit) {
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end) {
        while (p < end && *p == '\t') {
            ++p;
        }
        if (p == end) {
            return;
        }
        const char* tokenEnd = FindTab(p, end);
        if (!visit(std::string_view(p, static_cast<std::size_t>(tokenEnd - p)))) {
            return;
        }
        p = tokenEnd;
    }
}

// The tokens of `line` in `tokens`, but no more than `fieldCount` + 1: one
// more than a header's columns is enough to tell that a line has too many.
inline void SplitLine(std::string_view line, std::size_t fieldCount,
                      std::vector<std::string_view>& tokens) {
    tokens.clear();
    ForEachToken(line, [&](std::string_view token) {
        tokens.push_back(token);
        return tokens.size() <= fieldCount;
    });
}

} // namespace varnoke
