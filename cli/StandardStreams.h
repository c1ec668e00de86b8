// Standard output and standard error as varnoke-convert writes to them, and
// its arguments as it reads them: text in UTF-8 inside the program,
// whatever the system hands over.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace varnoke::cli {

// The program's standard streams, for as long as it lives (one at a time).
// To a terminal, text shows as the terminal's own characters: a POSIX
// terminal takes UTF-8; a Windows console is written in UTF-16. To a pipe or
// a file the bytes are UTF-8, lines ending in "\n", on every system.
class StandardStreams {
public:
    StandardStreams();
    ~StandardStreams();
    StandardStreams(const StandardStreams&) = delete;
    StandardStreams& operator=(const StandardStreams&) = delete;

    std::ostream& Out();
    std::ostream& Err();
    // The descriptor of standard error when it is a terminal, else -1.
    int ErrTerminal() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The program's arguments in UTF-8, its name first, as main() is given them
// in `argv` on a POSIX system; on Windows, where `argv` holds them in the
// ANSI code page, read again from the command line in UTF-16.
class ProgramArguments {
public:
    ProgramArguments(int argc, const char* const* argv);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    int Count() const { return static_cast<int>(text_.size()); }
    // Count() arguments, then a null pointer.
    const char* const* Values() const { return pointers_.data(); }

private:
    std::vector<std::string> text_;
    std::vector<const char*> pointers_;
};

} // namespace varnoke::cli
