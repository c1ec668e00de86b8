// The system's files, as the engine uses them: a table opened for reading,
// reads and writes at a position, the identity of a file, and what stands
// at a name. Failures come back as an Error, never through errno.
//
// One implementation for each system, in posix/ and win32/, chosen by the
// build. Paths are UTF-8 here; the Windows side turns them into UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <varnoke/engine.h>

namespace varnoke::sys {

// A file the system has open: a descriptor or a handle, kept as a number.
// -1 is neither a descriptor nor a handle a file can have.
using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoFile = -1;

enum class Error {
    None,
    NotFound,    // nothing at the name, or a folder on the way is missing
    Exists,      // the name is taken
    NotRegular,  // not a regular file (a folder, a FIFO, a device)
    NoSpace,     // the disk or a quota is full
    Busy,        // another program holds the file
    Unsupported, // this file system or system cannot do it
    Denied,      // not allowed
    Other,
};

// The system's usual words for `error` ("Permission denied").
const char* ErrorText(Error error);

// Opens the regular file at `path` for reading, without waiting on a FIFO
// and without keeping other programs from opening it, even for writing.
Error OpenForReading(const std::string& path, NativeFile& file);
void Close(NativeFile file);

// Reads up to `size` bytes at `offset` into `into`; `got` is 0 at the end.
Error ReadAt(NativeFile file, char* into, std::size_t size, std::uint64_t offset, std::size_t& got);
// Writes up to `size` bytes at `offset`; `written` says how many were.
Error WriteAt(NativeFile file, const char* data, std::size_t size, std::uint64_t offset,
              std::size_t& written);
// Writes all of `data` at `offset`; false when it could not (a write that
// writes nothing fails as one that finds the disk full).
bool WriteFully(NativeFile file, const char* data, std::size_t size, std::uint64_t offset);
// The size of the buffers a file of the run is written in: large enough
// that each write's own cost is small beside the copy. A write is one
// system call on Linux; on Windows under Wine it is also a round trip to
// the Wine server, so buffers are larger there.
extern const std::size_t kWriteBufferBytes;
// Makes the file `size` bytes long.
Error Truncate(NativeFile file, std::uint64_t size);
// Returns once the disk holds the file's data and what it takes to read it
// back (its size, where its blocks are), so that a power cut cannot cost
// them: fdatasync on Linux, FlushFileBuffers on Windows.
Error SyncData(NativeFile file);
// Starts writing `size` bytes at `offset` of the file from the system's
// cache to the disk, without waiting for the disk, so that a later SyncData
// finds little left to do. Nothing where the system has no such call
// (Windows writes back on its own).
void StartWriteBack(NativeFile file, std::uint64_t offset, std::size_t size);

// The identity of the open file: its device (volume) and file number, its
// size and its modification time.
Error IdentityOf(NativeFile file, TableIdentity& identity);
// The identity of the file `path` names, links followed.
Error IdentityAt(const std::string& path, TableIdentity& identity);

// What stands at a name, links (reparse points) not followed: a link,
// even one that leads nowhere, is Other.
enum class NameKind { None, Folder, Other };
NameKind KindAt(const std::string& path);
// `path` with its last part spelt as the folder holds it, where the system
// finds names whatever their letter case (Windows: "out.SHP" finds and gives
// "out.shp"); `path` itself elsewhere, or where nothing has the name.
std::string StoredName(const std::string& path);

} // namespace varnoke::sys
