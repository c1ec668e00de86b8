// The progress bar on a Windows console without virtual-terminal processing
// (before Windows 10): no control sequences, each redraw covering with
// blanks what a longer one before it left, and the clearing too.
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ProgressBar.h"
#include "Terminal.h"

namespace varnoke::cli {
namespace {

// Standard error's descriptor, which the bar asks for its width: 80 columns
// where it is no console.
constexpr int kErr = 2;

std::vector<std::string> SplitAtReturns(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = text.find('\r', at);
        parts.push_back(text.substr(at, next - at));
        if (next == std::string::npos) {
            return parts;
        }
        at = next + 1;
    }
}

TEST(PlainRedrawTest, BlanksCoverWhatALongerBarLeft) {
    if (LineControl(kErr).Takes()) {
        GTEST_SKIP() << "standard error is a console that takes control sequences";
    }
    const ConversionProgress first{500, 1000, 123456};
    const ConversionProgress second{0, 0, 7}; // no size: no bar, a shorter line
    std::ostringstream out;
    {
        ProgressBar bar(out, kErr);
        bar.Update(first);
        // Past the 100 ms between redraws.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        bar.Update(second);
        bar.Clear();
    }
    const std::string text = out.str();
    EXPECT_EQ(text.find('\033'), std::string::npos) << testing::PrintToString(text);
    const std::vector<std::string> parts = SplitAtReturns(text);
    ASSERT_EQ(parts.size(), 5u) << testing::PrintToString(text);
    EXPECT_EQ(parts[0], "");
    // 80 columns, one left free.
    const std::string drawn = FormatProgress(first, 0.0, 79);
    EXPECT_EQ(parts[1], drawn);
    ASSERT_EQ(parts[2].size(), drawn.size()) << testing::PrintToString(parts[2]);
    EXPECT_TRUE(parts[2].starts_with("  7 points")) << parts[2];
    // The shorter line, then blanks to the longer one's end.
    EXPECT_LT(parts[2].find_last_not_of(' ') + 1, drawn.size()) << parts[2];
    EXPECT_EQ(parts[3], std::string(drawn.size(), ' '));
    EXPECT_EQ(parts[4], "");
}

} // namespace
} // namespace varnoke::cli
