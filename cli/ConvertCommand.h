// varnoke-convert as main() runs it: the command line parsed, then the work
// it asks for, and the exit status.
#pragma once

#include <iosfwd>

namespace varnoke::cli {

// The program's name, as its usage and its remarks write it.
inline constexpr const char* kProgram = "varnoke-convert";

// The exit statuses of varnoke-convert.
enum ExitStatus : int {
    kExitCompleted = 0,     // the run completed
    kExitFailed = 1,        // the engine refused or failed, and said why
    kExitUsage = 2,         // the command line is wrong; nothing was created
    kExitStopped = 3,       // a line that does not match the header stopped the run
    kExitInterrupted = 130, // a request to stop (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on
                            // Windows the console's Ctrl-C, Ctrl-Break or closing)
                            // cancelled the run
};

struct Console {
    std::ostream& out; // --list, --help and --version only
    std::ostream& err; // messages, and the progress bar on a terminal
    int errTerminal;   // the descriptor of standard error when it is a terminal (a console
                       // on Windows), else -1
};

// Runs varnoke-convert with the arguments of main() and returns its exit status.
int RunConvertCommand(int argc, const char* const* argv, const Console& console);

} // namespace varnoke::cli
