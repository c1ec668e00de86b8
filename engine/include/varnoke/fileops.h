// The engine's file access, with a seam for tests: every operation on the
// input or an output file first asks `allow`, and fails as the system would
// (errno EIO) when it says no; every read done asks `fail` whether to fail
// as the system's own read. Without them nothing is refused.
#pragma once

#include <functional>
#include <string>

namespace varnoke {

enum class FileOp {
    Open,       // the input, or an output file opened by the shapefile library
    Read,       // a read of the input or of an output file
    Write,      // a write of an output file
    Seek,       // a seek in an output file
    Flush,      // the shapefile library's flush of an output file (to the system, not the disk)
    Close,      // the shapefile library's close of an output file
    Create,     // making the run's own, still unnamed, file for an output name
    Publish,    // giving that file its name at the end of the run
    Sync,       // writing that file through to the disk, before the set's first name is taken
    SyncFolder, // writing the output folder's names through to the disk, after the
                // last name is taken (asked with the folder's path; not on Windows)
};

struct FileOps {
    // Asked with the operation and the path of the file: the input's path,
    // or the output name a run's file stands for ("dir/wells.shx"). A run
    // asks from its threads: about output files never two at once, about
    // the input while it may ask about an output file.
    std::function<bool(FileOp op, const std::string& path)> allow;
    // Asked after a read that the system has done: true makes the run take
    // it as failed (errno EIO), as a read error of the system itself, where
    // `allow` saying no stops the read before it is made.
    std::function<bool(FileOp op, const std::string& path)> fail;
    // As on file systems that cannot make unnamed files (FAT, network
    // file systems): the run's files are made under temporary names.
    bool namedTemporaries = false;
    // As on file systems without hard links (FAT): names are taken by
    // renaming, without replacing.
    bool noLinks = false;

    bool Allows(FileOp op, const std::string& path) const { return !allow || allow(op, path); }
    bool Fails(FileOp op, const std::string& path) const { return fail && fail(op, path); }
};

// The file system as it is: nothing refused.
const FileOps& DefaultFileOps();

} // namespace varnoke
