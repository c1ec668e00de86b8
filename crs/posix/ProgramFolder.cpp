/*
 * Takes the executable's folder from the link that Linux keeps in /proc.
 */
#include "ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace varnoke::crs {

std::string ProgramFolder() {
    // With this, an unreadable link gives an empty result instead of a filesystem_error.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path()) {
        return {};
    }
    return program.parent_path().string();
}

} // namespace varnoke::crs
