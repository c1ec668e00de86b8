// Output names and the parts of a path. Internal to the engine (and its
// tests).
#pragma once

#include <string>

namespace varnoke {

// How paths are written: on POSIX systems '/' alone separates components;
// on Windows '\' does too, and a path may start with a drive ("C:\gis",
// "C:gis", relative to the drive's current folder) or a share
// ("\\server\share\gis").
enum class PathStyle { Posix, Windows };

// The style of the system the engine runs on.
PathStyle NativePathStyle();

// A path cut before its last component: `folder` is what names the folder
// it is in ("." when the path names none), `leaf` the last component
// (empty when the path ends in a separator).
struct PathParts {
    std::string folder;
    std::string leaf;

    bool operator==(const PathParts&) const = default;
};
PathParts SplitPath(const std::string& path, PathStyle style = NativePathStyle());

// `leaf` in `folder`, with a separator between them where the folder does
// not end in one (nor is a bare drive, "C:").
std::string JoinPath(const std::string& folder, const std::string& leaf,
                     PathStyle style = NativePathStyle());

// The output path without its extension: the extension is the part of the
// last path component ('/' and '\' separate components) from its last '.'.
std::string StripExtension(const std::string& path);

// True when the output path names a file: its last component is more than
// an extension ("", "dir/", "dir/.shp" and, on Windows, "dir\" and "C:"
// name none, and would give the set hidden names such as ".shp").
bool HasFileName(const std::string& outputPath, PathStyle style = NativePathStyle());

// True when something exists at `path`, a link that leads nowhere included.
bool FileExists(const std::string& path);

} // namespace varnoke
