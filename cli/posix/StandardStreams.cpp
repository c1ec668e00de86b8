/*
 * Hands out the C++ standard streams as they are, and copies the arguments into strings with a
 * null-terminated pointer array over them.
 */
#include "StandardStreams.h"

#include <iostream>

#include <unistd.h>

namespace varnoke::cli {

struct StandardStreams::Impl {};

StandardStreams::StandardStreams() = default;
StandardStreams::~StandardStreams() = default;

std::ostream& StandardStreams::Out() {
    return std::cout;
}

std::ostream& StandardStreams::Err() {
    return std::cerr;
}

int StandardStreams::ErrTerminal() const {
    return ::isatty(STDERR_FILENO) != 0 ? STDERR_FILENO : -1;
}

ProgramArguments::ProgramArguments(int argc, const char* const* argv) : text_(argv, argv + argc) {
    // text_ must not change after this: the pointers lead into its strings.
    for (const std::string& arg : text_) {
        pointers_.push_back(arg.c_str());
    }
    pointers_.push_back(nullptr);
}

} // namespace varnoke::cli
