#include <varnoke/paths.h>

#include <varnoke/engine.h>

#include "files/SysFile.h"

namespace varnoke {
namespace {

bool IsSeparator(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of the part of `path` that names where it starts and that no
// folder above can be split from: "C:", "C:\", "\\server\share\", "/" and
// "\". 0 for a relative path.
std::size_t RootLength(const std::string& path, PathStyle style) {
    if (style == PathStyle::Posix) {
        return !path.empty() && path[0] == '/' ? 1 : 0;
    }
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
        return path.size() >= 3 && IsSeparator(path[2], style) ? 3 : 2;
    }
    if (path.size() >= 2 && IsSeparator(path[0], style) && IsSeparator(path[1], style)) {
        // A share, "\\server\share\", or a device path, "\\?\C:\": its
        // first two components are its root.
        std::size_t end = 2;
        for (int component = 0; component < 2 && end < path.size(); ++component) {
            while (end < path.size() && !IsSeparator(path[end], style)) {
                ++end;
            }
            if (end < path.size()) {
                ++end;
            }
        }
        return end;
    }
    return !path.empty() && IsSeparator(path[0], style) ? 1 : 0;
}

} // namespace

PathParts SplitPath(const std::string& path, PathStyle style) {
    const std::size_t root = RootLength(path, style);
    std::size_t separator = std::string::npos;
    for (std::size_t i = path.size(); i > root; --i) {
        if (IsSeparator(path[i - 1], style)) {
            separator = i - 1;
            break;
        }
    }
    if (separator == std::string::npos) {
        // Nothing but the root before the leaf.
        return {root == 0 ? std::string(".") : path.substr(0, root), path.substr(root)};
    }
    return {path.substr(0, separator), path.substr(separator + 1)};
}

std::string JoinPath(const std::string& folder, const std::string& leaf, PathStyle style) {
    if (folder.empty() || IsSeparator(folder.back(), style) ||
        (style == PathStyle::Windows && folder.size() == 2 && RootLength(folder, style) == 2)) {
        return folder + leaf;
    }
    return folder + (style == PathStyle::Windows ? "\\" : "/") + leaf;
}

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

bool HasFileName(const std::string& outputPath, PathStyle style) {
    return !StripExtension(SplitPath(outputPath, style).leaf).empty();
}

bool OutputNamesAFile(const std::string& outputPath) {
    return HasFileName(outputPath);
}

bool FileExists(const std::string& path) {
    return !path.empty() && sys::KindAt(path) != sys::NameKind::None;
}

} // namespace varnoke
