/*
 * Answers the calls of System.h on Linux, mostly with one system call whose result becomes a bool
 * or an empty string. CpuLimit and SmallDisk change something in their constructors and undo it in
 * their destructors, but only if the change took effect. TestCpus reads the calling thread's mask,
 * so it sees a CpuLimit set on that thread.
 */
#include "System.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnoke::test {

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

bool MakeFifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0644) == 0;
}

bool MakeSymlink(const std::string& target, const std::string& link) {
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool MakeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0755) == 0;
}

int FoldersPastPathLimit() {
    return 40;
}

bool RenameOver(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool CaseBlindNames() {
    return false;
}

bool SetMode(const std::string& path, unsigned mode) {
    return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

std::string MakeTempFolder(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. With TMPDIR=/var/t and the prefix "p" the pattern is
    // "/var/t/p-XXXXXX".
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp writes the name it chose over the six X in place, so `pattern` is then the folder's
    // path.
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

int TestCpus() {
    cpu_set_t set;
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

CpuLimit::CpuLimit(int cpus) {
    cpu_set_t old;
    if (::pthread_getaffinity_np(::pthread_self(), sizeof old, &old) != 0) {
        return;
    }
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &old)) {
            saved_.push_back(cpu);
            // Every allowed CPU is saved, but only the first `cpus` are kept: with 2, 3 and 5
            // allowed and a limit of 2, the thread stays on 2 and 3.
            if (taken < cpus) {
                CPU_SET(cpu, &fewer);
                ++taken;
            }
        }
    }
    applied_ = ::pthread_setaffinity_np(::pthread_self(), sizeof fewer, &fewer) == 0;
}

CpuLimit::~CpuLimit() {
    if (applied_) {
        cpu_set_t old;
        CPU_ZERO(&old);
        for (const int cpu : saved_) {
            CPU_SET(cpu, &old);
        }
        ::pthread_setaffinity_np(::pthread_self(), sizeof old, &old);
    }
}

SmallDisk::SmallDisk(std::string folder) : folder_(std::move(folder)) {
    if (::mount("varnoke-test", folder_.c_str(), "tmpfs", 0, "size=256k") == 0) {
        mounted_ = true;
    } else {
        // errno is read straight after the mount, before another call can change it.
        error_ = std::strerror(errno);
    }
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH takes the disk off the folder at once, even while a file on it is still open.
    if (mounted_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
}

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    ::localtime_r(&time, &local);
    return local;
}

const char* TextLineEnd() {
    return "\n";
}

std::string Unsupported(const char*) {
    return {};
}

} // namespace varnoke::test
