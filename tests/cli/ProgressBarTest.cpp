// FormatProgress in process: the bar's text at the start, partway and at the
// end of a run, on wide and narrow terminals, and never wider than asked.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "ProgressBar.h"

namespace varnoke::cli {
namespace {

struct BarCase {
    const char* name;
    ConversionProgress progress;
    double seconds;
    int width; // the terminal's columns less the one left free
    std::string text;
};

void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Bar(int filled, int empty) {
    return "[" + std::string(filled, '#') + std::string(empty, '-') + "]";
}

const BarCase kCases[] = {
    {"Start", {0, 1000, 0}, 0.0, 99, Bar(0, 40) + "   0%  0 points"},
    {"OnePoint", {10, 1000, 1}, 0.05, 99, Bar(0, 40) + "   1%  1 point"},
    {"Partway", {400, 1000, 1204}, 0.5, 99, Bar(16, 24) + "  40%  1,204 points  2,408 points/s"},
    {"Complete", {1000, 1000, 2}, 0.05, 99, Bar(40, 0) + " 100%  2 points"},
    {"CompleteWithARate",
     {1000, 1000, 4000000},
     2.0,
     99,
     Bar(40, 0) + " 100%  4,000,000 points  2,000,000 points/s"},
    {"ReadPastTheSize", {1500, 1000, 9}, 0.05, 99, Bar(40, 0) + " 100%  9 points"},
    {"BarNarrowsBesideTheCounts",
     {400, 1000, 1204},
     0.5,
     79,
     Bar(12, 19) + "  40%  1,204 points  2,408 points/s"},
    {"LargestCountsFitAt80",
     {1000, 1000, 999999999},
     10.0,
     79,
     Bar(31, 0) + " 100%  999,999,999 points  99,999,999 points/s"},
    {"ShortestBar", {400, 1000, 1204}, 0.5, 58, Bar(4, 6) + "  40%  1,204 points  2,408 points/s"},
    {"NoBarWhereItWouldBeShorter",
     {400, 1000, 1204},
     0.5,
     57,
     "  40%  1,204 points  2,408 points/s"},
    {"CutToANarrowTerminal", {1000, 1000, 1234567}, 2.0, 29, " 100%  1,234,567 points  617,"},
    {"SizeUnknown", {5000, 0, 5}, 0.05, 99, "  5 points"},
    // A terminal of one column, less the one left free: nothing, never a
    // line that wraps.
    {"OneColumnTerminal", {400, 1000, 1204}, 0.5, 0, ""},
};

class ProgressBarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(ProgressBarTest, Text) {
    const BarCase& c = GetParam();
    const std::string text = FormatProgress(c.progress, c.seconds, c.width);
    EXPECT_EQ(text, c.text);
    EXPECT_LE(text.size(), static_cast<std::size_t>(c.width));
}

INSTANTIATE_TEST_SUITE_P(Cli, ProgressBarTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varnoke::cli
