// A POSIX system has no help switch of its own: "/?" names the file "?" in
// the root folder, and is read as a path.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"

namespace varnoke::cli {
namespace {

TEST(HelpSwitchTest, SlashQuestionMarkIsAPath) {
    const std::vector<const char*> argv{"varnoke-convert", "/?", "out.shp"};
    const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_EQ(line.command, Command::Convert) << line.text;
    EXPECT_EQ(line.options.input, "/?");
    EXPECT_EQ(line.options.output, "out.shp");
}

} // namespace
} // namespace varnoke::cli
