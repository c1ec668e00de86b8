// What the tests ask of the system beyond the standard library: FIFOs,
// links, permission bits, long paths, a small disk, the CPUs a test runs on
// and temporary folders. One implementation for each kind of system, in
// posix/ and win32/; where a system has no such thing the call says so and
// the test skips with the reason Unsupported() gives.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace varnoke::test {

// True when the tests run with the rights of the superuser, whom permission
// bits do not stop.
bool RunningAsRoot();

// Makes a FIFO at `path`; false where the system has none in its file
// system.
bool MakeFifo(const std::string& path);

// Makes a symbolic link at `link` to `target`; false where none could be
// made.
bool MakeSymlink(const std::string& target, const std::string& link);

// Makes the folder `path`, of any length; false when it could not.
bool MakeFolder(const std::string& path);
// How many folders of 100 bytes nest past the system's usual limit on a
// path (Linux's PATH_MAX, Windows' MAX_PATH) and still within what the
// system takes (under Wine, Linux's limit on the path a Windows path
// becomes).
int FoldersPastPathLimit();

// Renames `from` to `to`, replacing a file there also while another program
// has it open (as the system lets one that shares deleting); false when
// that failed.
bool RenameOver(const std::string& from, const std::string& to);

// True where names that differ only in letter case name one file.
bool CaseBlindNames();

// Sets the permission bits of `path` (as chmod does); false where the
// system has none.
bool SetMode(const std::string& path, unsigned mode);

// Makes a fresh folder under the system's temporary folder, named after
// `prefix`; empty when it could not.
std::string MakeTempFolder(const std::string& prefix);

// The CPUs the engine's runs would see now.
int TestCpus();

// Keeps the process (on Linux: this thread and the threads it starts) on at
// most `cpus` of the CPUs it may use now, as long as it lives.
class CpuLimit {
public:
    explicit CpuLimit(int cpus);
    ~CpuLimit();
    CpuLimit(const CpuLimit&) = delete;
    CpuLimit& operator=(const CpuLimit&) = delete;
    bool Applied() const { return applied_; }

private:
    std::vector<int> saved_; // the CPUs allowed before
    bool applied_ = false;
};

// A small disk (a 256 KiB tmpfs) mounted on `folder` while it lives.
class SmallDisk {
public:
    explicit SmallDisk(std::string folder);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    // Why the mount failed.
    const std::string& Error() const { return error_; }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string error_;
};

// `time` as the local calendar has it.
std::tm LocalTime(std::time_t time);

// The end of a line in a text file of this system: "\n", or "\r\n" on
// Windows.
const char* TextLineEnd();

// Why a call above that returned false cannot work on this system at all
// ("Windows has no FIFOs"), or empty where it can and merely failed.
std::string Unsupported(const char* call);

} // namespace varnoke::test
