// The fixture of the suites that convert in process, where a test needs to
// reach into the run: a request to stop that comes at a moment the test
// chooses, from within the run.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "ConvertRun.h"
#include "FolderTest.h"

namespace varnoke::cli {

class ConvertRunTest : public test::FolderTest {
public:
    ConvertRunTest() : FolderTest("varnoke-run") {}

protected:
    // The options of varnoke-convert with `args`, paths taken as given.
    static ConvertOptions Options(const std::vector<std::string>& args) {
        std::vector<const char*> argv{kProgram};
        for (const std::string& arg : args) {
            argv.push_back(arg.c_str());
        }
        const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.command, Command::Convert) << line.text;
        return line.options;
    }
};

// `lines` data lines of an ID, an easting and a northing.
inline std::string Table(int lines) {
    std::string table = "ID\tEAST\tNORTH\n";
    for (int i = 0; i < lines; ++i) {
        table += "7\t1.5\t-2\n";
    }
    return table;
}

// Ctrl-C pressed in the console or terminal, delivered as the system
// delivers it: as SIGINT on a POSIX system, to the console control handler
// on Windows. Returns once it has been.
void PressCtrlC();

} // namespace varnoke::cli
