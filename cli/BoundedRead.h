// A whole small file read at once, as --crs @FILE reads its file.
#pragma once

#include <cstddef>
#include <string>

namespace varnoke::cli {

enum class BoundedReadStatus {
    Read,       // `content` holds the file
    Missing,    // there is no such file
    Folder,     // the name is a folder's
    NotRegular, // a FIFO, a device, a socket: refused without waiting on it
    TooLarge,   // the file holds more than the limit
    Failed,     // the system refused: `reason` says why, in its words
};

struct BoundedRead {
    BoundedReadStatus status = BoundedReadStatus::Failed;
    std::string content;
    std::string reason;
};

// Reads the regular file `path` (UTF-8) whole, when it holds at most `limit`
// bytes, also while another program writes to it.
BoundedRead ReadBoundedFile(const std::string& path, std::size_t limit);

} // namespace varnoke::cli
