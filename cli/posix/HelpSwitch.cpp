/*
 * Answers no for every argument: on POSIX, "/?" can name a file.
 */
#include "HelpSwitch.h"

namespace varnoke::cli {

bool IsSystemHelpSwitch(std::string_view) {
    return false;
}

} // namespace varnoke::cli
