// Runs varnoke-convert as a child process in a fresh folder per test.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Files.h"

namespace varnoke::test {

struct ProcessResult {
    int status = -1; // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
    // The most memory the child had resident at once, in KiB, where
    // Finish() waited for it; -1 otherwise.
    long peakKib = -1;
};

// Limits set on a child before it starts (setrlimit); 0 leaves one alone.
struct ChildLimits {
    unsigned long fileSize = 0;     // RLIMIT_FSIZE, bytes
    unsigned long addressSpace = 0; // RLIMIT_AS, bytes
    unsigned long descriptors = 0;  // RLIMIT_NOFILE
};

// A child started with Start(): its process and where its output goes.
struct Child {
    int pid = -1;
    std::string outPath;
    std::string errPath;
};

// The command that runs varnoke-convert: the program this suite was built
// with, or the words of VARNOKE_CONVERT_COMMAND where it is set (split at
// spaces), such as "wine build-windows/bin/varnoke-convert.exe" to run the
// Windows build under Wine.
const std::vector<std::string>& ConvertCommand();
// True when ConvertCommand() runs a Windows build of the program.
bool ConvertsOnWindows();
// `text` as a line of the LOG that ConvertCommand() writes: ending in "\n",
// or in "\r\n" as the Windows build writes its text files.
std::string LogLine(const std::string& text);
// The lines of `text`, each ending in "\n", as the LOG that ConvertCommand()
// writes has them.
std::string LogText(const std::string& text);

// For as long as it lives, the environment variables given have the values
// given, for the programs the tests start.
class EnvironmentScope {
public:
    explicit EnvironmentScope(const std::vector<std::pair<const char*, std::string>>& values);
    ~EnvironmentScope();
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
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
    // With `typeOnceDrawn`, the terminal is the program's controlling
    // terminal and its standard input too, and those keys are typed as soon
    // as the progress bar shows ("\x03" for Ctrl-C).
    ProcessResult RunOnTerminal(const std::vector<std::string>& args, int columns,
                                std::string_view typeOnceDrawn = {});

    // Starts varnoke-convert with `args` in the work folder, without waiting
    // for it: standard input from /dev/null, standard output and standard
    // error into files of their own.
    Child Start(const std::vector<std::string>& args, const ChildLimits& limits = {});
    // Waits for a started child. `signal` is set to the signal that ended
    // it, or 0.
    ProcessResult Finish(const Child& child, int* signal = nullptr);
    // Ends a started child at once, as kill -9 does.
    static void Kill(const Child& child);

    // The path of `name` in the work folder.
    std::string Path(std::string_view name) const;
    void Write(std::string_view name, std::string_view bytes) const;
    // The names in the work folder.
    std::set<std::string> Listing() const;
    // The names in the work folder once a run that has ended has left no
    // hidden file behind: Wine's server deletes a killed Windows process's
    // marked temporaries a moment after the process has died, so there the
    // folder is read every 50 ms until none is left, for at most 5 s. On
    // Linux the kernel has done so before the child is reaped.
    std::set<std::string> ListingOnceSettled() const;
    // What GDAL's ogrinfo, run with `options`, says of the set `shp` in the
    // work folder; a failed run fails the test.
    std::string OgrInfo(const std::vector<std::string>& options, std::string_view shp) const;

    std::string root;
    std::string work;
    // The command that Run() and Start() run, ConvertCommand() unless the
    // test changes it.
    std::vector<std::string> command;

private:
    int Spawn(const std::vector<std::string>& args, const char* stdoutPath, int stderrFd, int& pid,
              const char* controllingTerminal = nullptr);
    int Wait(int pid);
    std::optional<TempFolder> folder_;
    int children_ = 0;
};

} // namespace varnoke::test
