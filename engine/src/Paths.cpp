#include <varnoke/paths.h>

#include <unistd.h>

namespace varnoke {

std::string StripExtension(const std::string& path) {
    // The last component starts after the last '/' or '\'; its extension is
    // everything from its last '.'.
    const std::size_t separator = path.find_last_of("/\\");
    const std::size_t componentStart = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < componentStart) {
        return path;
    }
    return path.substr(0, dot);
}

bool FileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) != -1;
}

} // namespace varnoke
