// What the file door does the same way on every system.
#include "files/SysFile.h"

namespace varnoke::sys {

const char* ErrorText(Error error) {
    switch (error) {
    case Error::None:
        return "Success";
    case Error::NotFound:
        return "No such file or directory";
    case Error::Exists:
        return "File exists";
    case Error::NotRegular:
        return "Not a regular file";
    case Error::NoSpace:
        return "No space left on device";
    case Error::Busy:
        return "Device or resource busy";
    case Error::Unsupported:
        return "Operation not supported";
    case Error::Denied:
        return "Permission denied";
    // Leaves the switch for the general text below, which also serves a value outside the
    // enumeration.
    case Error::Other:
        break;
    }
    return "Input/output error";
}

// Starts again after each partial write: if 4 of 10 bytes go at offset 100, the next pass writes 6
// at 104. A pass that writes nothing ends the loop, which might otherwise never finish. Size 0
// succeeds without a write.
bool WriteFully(NativeFile file, const char* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        std::size_t written = 0;
        if (WriteAt(file, data, size, offset, written) != Error::None || written == 0) {
            return false;
        }
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

} // namespace varnoke::sys
