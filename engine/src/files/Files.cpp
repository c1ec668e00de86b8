/*
 * Reads a whole file into memory through one descriptor, refusing anything larger than the
 * caller's limit both before and after reading, and returns either the content or an error with
 * the content emptied.
 */
#include <varnoke/files.h>

#include "files/SysFile.h"

namespace varnoke {

SmallFile ReadSmallFile(const std::string& path, std::size_t limit) {
    SmallFile result;
    // Clears the content too, so a read that fails midway hands out no partial bytes; the system's
    // reason is kept for Unreadable only.
    const auto failed = [&result](SmallFileError error, sys::Error reason = sys::Error::None) {
        result.error = error;
        result.content.clear();
        if (error == SmallFileError::Unreadable) {
            result.reason = sys::ErrorText(reason);
        }
        return result;
    };
    sys::NativeFile file = sys::kNoFile;
    const sys::Error opened = sys::OpenForReading(path, file);
    switch (opened) {
    case sys::Error::None:
        break;
    case sys::Error::NotFound:
        return failed(SmallFileError::NotFound);
    case sys::Error::NotRegular:
        return failed(sys::KindAt(path) == sys::NameKind::Folder ? SmallFileError::Folder
                                                                 : SmallFileError::NotRegular);
    default:
        return failed(SmallFileError::Unreadable, opened);
    }
    // Declared only once the open has succeeded, so each return below closes the descriptor
    // exactly once.
    struct Closer {
        sys::NativeFile file;
        ~Closer() { sys::Close(file); }
    } closer{file};
    TableIdentity identity;
    if (const sys::Error error = sys::IdentityOf(file, identity); error != sys::Error::None) {
        return failed(SmallFileError::Unreadable, error);
    }
    // Checked before the buffer is allocated, so a huge file costs no memory.
    if (identity.size > limit) {
        return failed(SmallFileError::TooLarge);
    }
    // One byte past the limit tells a file that grew since.
    result.content.assign(limit + 1, '\0');
    std::size_t done = 0;
    // A read may return less than asked, so reading goes on at `done` until nothing comes or the
    // buffer is full. With limit 10 the buffer holds 11: a 4-byte file ends with `done` 4, one
    // grown to 12 with 11, which is too large.
    while (done < result.content.size()) {
        std::size_t got = 0;
        const sys::Error error = sys::ReadAt(file, result.content.data() + done,
                                             result.content.size() - done, done, got);
        if (error != sys::Error::None) {
            return failed(SmallFileError::Unreadable, error);
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    if (done > limit) {
        return failed(SmallFileError::TooLarge);
    }
    result.content.resize(done);
    return result;
}

} // namespace varnoke
