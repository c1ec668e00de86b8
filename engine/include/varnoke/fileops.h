// The engine's file access, with a seam for tests: every operation on an
// input or output file first asks `allow`, and fails as the system would
// (errno EIO) when it says no. Without `allow` nothing is refused.
#pragma once

#include <functional>
#include <string>

namespace varnoke {

enum class FileOp { Open, Read, Write, Seek, Flush, Close };

struct FileOps {
    std::function<bool(FileOp op, const std::string& path)> allow;

    bool Allows(FileOp op, const std::string& path) const { return !allow || allow(op, path); }
};

// The file system as it is: nothing refused.
const FileOps& DefaultFileOps();

} // namespace varnoke
