#include "HelpSwitch.h"

namespace varnoke::cli {

bool IsSystemHelpSwitch(std::string_view argument) {
    // '?' is in no file's name, so "/?" is never a path; "/?x" and "/" are
    // paths, read as such.
    return argument == "/?";
}

} // namespace varnoke::cli
