// Reading a small file whole, as the front ends need it for a file the user
// names (a CRS definition given as "@FILE"): a FIFO or device is refused
// instead of waited on, and no more than a limit is read.
#pragma once

#include <cstddef>
#include <string>

namespace varnoke {

enum class SmallFileError {
    None,
    NotFound,   // nothing at the path
    Folder,     // a folder, not a file
    NotRegular, // a FIFO, a device or a socket
    TooLarge,   // more than the limit
    Unreadable, // the system refused or failed the open or a read
};

struct SmallFile {
    SmallFileError error = SmallFileError::None;
    std::string content; // the file's bytes, with SmallFileError::None
    // Unreadable: the system's reason, in its usual words ("Permission
    // denied").
    std::string reason;
};

// The bytes of the regular file at `path`, at most `limit` of them: a file
// that has more (also one that grew while it was read) is TooLarge.
SmallFile ReadSmallFile(const std::string& path, std::size_t limit);

} // namespace varnoke
