// The output folder of a run, as the system offers it: files made in it
// that no reader sees until they are given their name, and the primitives
// that name, rename and remove them. What a run makes, in which order it
// names its files and what it takes back is OutputSet's.
//
// On Linux a file can be made without a name (O_TMPFILE) and linked in at
// the end; elsewhere it has a temporary name starting with '.'. On Windows
// such a file is also hidden and marked for deletion from its creation, so
// that a run the system ends leaves nothing; it is renamed through its
// handle, never opened again by name.
#pragma once

#include <string>

#include "files/SysFile.h"

namespace varnoke::sys {

class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    Error Open(const std::string& path);
    bool IsOpen() const { return open_; }

    // A new file without a name, for reading and writing. Unsupported where
    // the system or the folder's file system cannot make one.
    Error MakeUnnamed(NativeFile& file);
    // A new file named `leaf`, for reading and writing, kept from readers
    // until it is renamed; Exists when the name is taken.
    Error MakeTemporary(const std::string& leaf, NativeFile& file);

    // Names the unnamed file `file` `leaf`, never replacing: Exists when the
    // name is taken.
    Error Link(NativeFile file, const std::string& leaf);
    // Renames the file `file`, now named `from`, to `to`. With `replace`, a
    // file of that name is replaced (never written through); without, the
    // rename fails with Exists. Busy: another program holds the old file.
    // Without `hardLinks`, as on file systems that have none.
    Error Rename(NativeFile file, const std::string& from, const std::string& to, bool replace,
                 bool hardLinks);
    // Removes the name `leaf` where it still names the file `file`.
    Error RemoveIfSame(NativeFile file, const std::string& leaf);
    // Removes the name `leaf`; a folder stays.
    Error Remove(const std::string& leaf);
    // Renames the name `from` to `to`, never replacing: Exists when `to` is
    // taken, NotFound when nothing is named `from`. `hidden` marks the file
    // hidden where the system keeps such a mark (Windows), or clears it.
    Error RenameName(const std::string& from, const std::string& to, bool hidden);
    // Waits until no other process holds the folder's lock, then holds it
    // until Unlock, on this thread.
    Error Lock();
    void Unlock();
    // Returns once the disk holds the folder's names as they are now, so
    // that a power cut cannot take back one taken: fsync of the folder on
    // Linux. Nothing where kSyncsNames is false.
    Error SyncNames();
    // Whether SyncNames writes anything. Windows documents no flush of a
    // folder's entries, and its rename by handle has no write-through: NTFS
    // keeps a rename in its own log and writes it when it writes that.
    static const bool kSyncsNames;
    // Closes a file of the folder; where it still has the temporary name
    // `temporary` (empty when none), that goes with it.
    void Discard(NativeFile file, const std::string& temporary);

private:
    bool open_ = false;
    NativeFile handle_ = kNoFile; // the folder itself, where the system opens folders
    std::string path_;            // the folder as the system names it
    NativeFile lock_ = kNoFile;   // what holds the folder's lock, while held
};

} // namespace varnoke::sys
