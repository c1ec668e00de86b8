// Runs varnoke-convert as a child process in a fresh folder per test.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace varnoke::test {

struct ProcessResult {
    int status = -1; // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs varnoke-convert with `args` in the work folder, standard input
    // from /dev/null, standard output into a file (or into `stdoutPath`)
    // and standard error into a file.
    ProcessResult Run(const std::vector<std::string>& args, const char* stdoutPath = nullptr);

    // Runs it with standard error on a fresh terminal `columns` wide (no
    // output processing, so "\n" stays "\n"), standard output into a file.
    // With `interrupt`, sends it SIGINT as soon as it has drawn something.
    ProcessResult RunOnTerminal(const std::vector<std::string>& args, int columns,
                                bool interrupt = false);

    // The path of `name` in the work folder.
    std::string Path(std::string_view name) const;
    void Write(std::string_view name, std::string_view bytes) const;
    // The names in the work folder.
    std::set<std::string> Listing() const;

    std::string root;
    std::string work;

private:
    int Spawn(const std::vector<std::string>& args, const char* stdoutPath, int stderrFd, int& pid);
    int Wait(int pid);
};

std::string ReadFile(const std::string& path);

} // namespace varnoke::test
