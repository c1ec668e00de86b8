// "/?", the help switch of Windows programs, anywhere on the command line;
// another argument that starts with '/' stays a path.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"

namespace varnoke::cli {
namespace {

CommandLine Parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"varnoke-convert"};
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(HelpSwitchTest, SlashQuestionMarkPrintsTheUsage) {
    const CommandLine alone = Parse({"/?"});
    EXPECT_EQ(alone.command, Command::Help);
    EXPECT_EQ(alone.text, Parse({"--help"}).text);
    EXPECT_EQ(Parse({"-x", "EAST", "in.txt", "/?"}).command, Command::Help);
}

TEST(HelpSwitchTest, OtherArgumentsThatStartWithASlashArePaths) {
    const CommandLine line = Parse({"/data/in.txt", "/?x"});
    ASSERT_EQ(line.command, Command::Convert) << line.text;
    EXPECT_EQ(line.options.input, "/data/in.txt");
    EXPECT_EQ(line.options.output, "/?x");
    EXPECT_EQ(Parse({"/", "/out"}).options.input, "/");
}

} // namespace
} // namespace varnoke::cli
