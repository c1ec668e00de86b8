// Splitting lines at TABs, against a plain byte-by-byte splitter, over
// lines of every length round the eight-byte steps of the search and with
// bytes that are one bit away from a TAB.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "table/Tokens.h"

namespace varnoke::test {
namespace {

std::vector<std::string> PlainTokens(std::string_view line) {
    std::vector<std::string> tokens;
    std::string token;
    for (const char c : line) {
        if (c != '\t') {
            token += c;
        } else if (!token.empty()) {
            tokens.push_back(token);
            token.clear();
        }
    }
    if (!token.empty()) {
        tokens.push_back(token);
    }
    return tokens;
}

std::vector<std::string> Tokens(std::string_view line) {
    std::vector<std::string> tokens;
    ForEachToken(line, [&](std::string_view token) {
        tokens.emplace_back(token);
        return true;
    });
    return tokens;
}

TEST(Tokens, SplitAtEveryTabAsAPlainSplitterDoes) {
    // TAB, its neighbours in the bit patterns, a NUL and UTF-8 bytes.
    const std::string alphabet{'\t', 'a', '\x08', '\x0B', '\x89', '\x80', '\xFF', '\0', '\x19'};
    std::mt19937 random(20261222);
    for (int round = 0; round < 20000; ++round) {
        std::string line(random() % 41, ' ');
        for (char& c : line) {
            c = alphabet[random() % (random() % 2 == 0 ? 2 : alphabet.size())];
        }
        ASSERT_EQ(Tokens(line), PlainTokens(line)) << round;
    }
}

TEST(Tokens, StopWhenTheVisitorSaysSo) {
    std::vector<std::string> seen;
    ForEachToken("a\t\tbb\tccc\tdddd", [&](std::string_view token) {
        seen.emplace_back(token);
        return seen.size() < 3;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "bb", "ccc"}));
}

} // namespace
} // namespace varnoke::test
