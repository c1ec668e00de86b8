// The switch that asks a program of the system for its usage, besides
// --help: "/?" on Windows, where no path can be named so. A POSIX system
// has none: there "/?" names a file in the root folder.
#pragma once

#include <string_view>

namespace varnoke::cli {

// True when `argument` is exactly the system's own help switch.
bool IsSystemHelpSwitch(std::string_view argument);

} // namespace varnoke::cli
