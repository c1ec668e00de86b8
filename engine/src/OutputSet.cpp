/*
 * Creates the files of a set out of sight and gives them their final names only when asked to
 * publish. Make yields a descriptor to an unnamed file or, where the file system has none, to a
 * hidden temporary; TakeName later links or renames it into place. To replace an older set,
 * SetAsideOld first hides its files and holds a lock on the folder, which RemoveOld or RestoreOld
 * gives up after the outcome of PublishSet is known. Names are resolved relative to `folderFd_`,
 * and failures leave their reason in errno, which is why cleanup steps save and restore it.
 */
#include "OutputSet.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnoke {
namespace {

constexpr const char* kExtensions[kSetFileCount] = {".shp", ".shx", ".dbf", ".cpg", ".prj", ".LOG"};

// Six letters or digits, different for every call.
std::string RandomSuffix() {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6];
    // GRND_NONBLOCK makes the call fail instead of waiting for the system's random pool. The
    // substitute from time, process id and counter may repeat a name; callers notice a taken name
    // and draw again.
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned counter = 0;
        const auto seed = static_cast<unsigned long>(std::time(nullptr)) ^
                          (static_cast<unsigned long>(::getpid()) << 16) ^ ++counter;
        for (std::size_t i = 0; i < sizeof bytes; ++i) {
            bytes[i] = static_cast<unsigned char>(seed >> (5 * i));
        }
    }
    std::string suffix;
    for (unsigned char byte : bytes) {
        // The subtraction leaves out the terminating NUL, so 62 characters remain: byte 100 gives
        // index 38, which is 'M'.
        suffix.push_back(kAlphabet[byte % (sizeof kAlphabet - 1)]);
    }
    return suffix;
}

// How often a temporary name is drawn again when it is taken.
constexpr int kNameTries = 100;

} // namespace

OutputSet::OutputSet(const std::string& base, const FileOps& ops) : ops_(ops) {
    // "out/roads" gives folder "out" and leaf "roads", "/roads" gives "/" and "roads", and plain
    // "roads" gives "." as the folder.
    const std::size_t slash = base.rfind('/');
    if (slash == std::string::npos) {
        folder_ = ".";
        leaf_ = base;
    } else {
        folder_ = slash == 0 ? std::string("/") : base.substr(0, slash);
        leaf_ = base.substr(slash + 1);
    }
    for (int i = 0; i < kSetFileCount; ++i) {
        names_[static_cast<std::size_t>(i)] = base + kExtensions[i];
    }
    unnamed_ = !ops.namedTemporaries;
}

OutputSet::~OutputSet() {
    // Must come before `folderFd_` is closed, because the renames back are relative to it.
    RestoreOld(); // an older set set aside goes back where nothing took its place
    for (File& file : files_) {
        if (file.fd >= 0) {
            // A file that got its final name has an empty `temporary`, so this removes only what
            // was never published. An unnamed file vanishes with its last descriptor.
            if (!file.temporary.empty()) {
                ::unlinkat(folderFd_, file.temporary.c_str(), 0);
            }
            ::close(file.fd);
        }
    }
    if (folderFd_ >= 0) {
        ::close(folderFd_);
    }
}

// The path must equal the planned name character for character. The .prj and .LOG names are not
// matched and give nullopt.
std::optional<SetFile> OutputSet::LibraryFile(std::string_view path) const {
    for (SetFile file : {SetFile::Shp, SetFile::Shx, SetFile::Dbf, SetFile::Cpg}) {
        if (path == Name(file)) {
            return file;
        }
    }
    return std::nullopt;
}

bool OutputSet::OpenFolder() {
    // O_PATH is enough to resolve names in the folder, but such a descriptor cannot be locked;
    // SetAsideOld opens the folder a second time for that.
    folderFd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) {
        return false;
    }
    // An unnamed file is named through its /proc entry; without /proc it
    // could never be named.
    if (unnamed_ && ::access("/proc/self/fd", X_OK) != 0) {
        unnamed_ = false;
    }
    return true;
}

// Leaf "roads" and the .shp file give ".roads.shp-" and six random characters. The longest result
// is 1 + 200 + 4 + 1 + 6 = 212 bytes, below the usual limit of 255.
std::string OutputSet::TemporaryName(SetFile file) const {
    // Starts with '.', so that folder listings hide it, and ends in no set
    // extension, so that no reader takes it for a set. A long base is
    // shortened so that the name stays within the file system's limit.
    return "." + leaf_.substr(0, 200) + kExtensions[Index(file)] + "-" + RandomSuffix();
}

// Fills the file's entry without looking at what it held, so the entry must not own a descriptor
// yet; Make checks this.
int OutputSet::MakeFile(SetFile file) {
    if (!ops_.Allows(FileOp::Create, Name(file))) {
        errno = EIO;
        return -1;
    }
    if (folderFd_ < 0 && !OpenFolder()) {
        return -1;
    }
    File& made = files_[Index(file)];
    int fd = -1;
    if (unnamed_) {
        // O_EXCL is left out on purpose here: together with O_TMPFILE it would forbid linking the
        // file to a name later.
        fd = ::openat(folderFd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            // Remembered for the whole set, so later files go straight to named temporaries.
            // Errors other than these three end the attempt.
            unnamed_ = false; // this file system has no unnamed files
        } else if (fd < 0) {
            return -1;
        }
    }
    if (fd < 0) {
        for (int tries = 0; fd < 0 && tries < kNameTries; ++tries) {
            std::string name = TemporaryName(file);
            // O_EXCL turns an existing name, even a dangling symbolic link, into EEXIST, which
            // draws a new suffix; any other error gives up at once.
            fd = ::openat(folderFd_, name.c_str(),
                          O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd >= 0) {
                made.temporary = std::move(name);
            } else if (errno != EEXIST) {
                return -1;
            }
        }
        if (fd < 0) {
            return -1;
        }
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        if (!made.temporary.empty()) {
            ::unlinkat(folderFd_, made.temporary.c_str(), 0);
            made.temporary.clear();
        }
        ::close(fd);
        errno = error;
        return -1;
    }
    made.fd = fd;
    // Device and inode let IsOurs recognise this file later, whatever name it has then.
    made.device = info.st_dev;
    made.inode = info.st_ino;
    return fd;
}

// A file asked for again keeps its descriptor and its inode and is only emptied, so the library
// can create the same file twice without a second temporary appearing.
int OutputSet::Make(SetFile file) {
    const File& made = files_[Index(file)];
    if (made.fd < 0) {
        return MakeFile(file);
    }
    return ::ftruncate(made.fd, 0) == 0 ? made.fd : -1;
}

// ENOENT makes a file that was never made look like a missing one to whoever opens it.
int OutputSet::Descriptor(SetFile file) const {
    const int fd = files_[Index(file)].fd;
    if (fd < 0) {
        errno = ENOENT;
    }
    return fd;
}

// Discards the file's content and its temporary name. A final name it already took is left alone;
// Withdraw removes those.
void OutputSet::Drop(SetFile file) {
    File& made = files_[Index(file)];
    if (made.fd >= 0) {
        if (!made.temporary.empty()) {
            ::unlinkat(folderFd_, made.temporary.c_str(), 0);
        }
        ::close(made.fd);
    }
    made = File{};
}

bool OutputSet::LinkFromDescriptor(int fd, const std::string& name) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    // The /proc entry is a symbolic link to the open file, so AT_SYMLINK_FOLLOW is needed to link
    // the file itself and not the entry. An existing `name` is never replaced: the call fails with
    // EEXIST.
    return ::linkat(AT_FDCWD, path, folderFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Gives a made file its final name. With `replace` false an existing name stays and errno is
// EEXIST, which PublishSet reports as NameTaken; with `replace` true a rename swaps the file in,
// so the name is at no moment absent.
bool OutputSet::TakeName(SetFile file, bool replace) {
    if (!ops_.Allows(FileOp::Publish, Name(file))) {
        errno = EIO;
        return false;
    }
    File& made = files_[Index(file)];
    const std::string leaf = leaf_ + kExtensions[Index(file)];
    // No temporary name means the file was made unnamed and can be reached only through its
    // descriptor.
    if (made.temporary.empty()) {
        if (!replace) {
            made.published = LinkFromDescriptor(made.fd, leaf);
            return made.published;
        }
        // A link under a temporary name first, then a rename over the
        // name: what stood there is replaced, never written through.
        std::string temporary;
        bool linked = false;
        for (int tries = 0; !linked && tries < kNameTries; ++tries) {
            temporary = TemporaryName(file);
            linked = LinkFromDescriptor(made.fd, temporary);
            if (!linked && errno != EEXIST) {
                return false;
            }
        }
        if (!linked) {
            return false;
        }
        if (::renameat(folderFd_, temporary.c_str(), folderFd_, leaf.c_str()) != 0) {
            const int error = errno;
            ::unlinkat(folderFd_, temporary.c_str(), 0);
            errno = error;
            return false;
        }
        made.published = true;
        return true;
    }

    const char* temporary = made.temporary.c_str();
    bool named = false;
    if (replace) {
        named = ::renameat(folderFd_, temporary, folderFd_, leaf.c_str()) == 0;
    } else if (!ops_.noLinks && ::linkat(folderFd_, temporary, folderFd_, leaf.c_str(), 0) == 0) {
        ::unlinkat(folderFd_, temporary, 0);
        named = true;
    } else if (ops_.noLinks || errno == EPERM || errno == EOPNOTSUPP) {
        // No hard links here: rename, still without replacing.
        named = ::renameat2(folderFd_, temporary, folderFd_, leaf.c_str(), RENAME_NOREPLACE) == 0;
        if (!named && errno == EINVAL) {
            // Nor a rename that refuses to replace: take the name only
            // where it is free.
            struct stat info {};
            if (::fstatat(folderFd_, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
                // Reports the taken name just as a failed link would, so the caller need not know
                // which way was tried.
                errno = EEXIST;
            } else {
                named = ::renameat(folderFd_, temporary, folderFd_, leaf.c_str()) == 0;
            }
        }
    }
    // Clearing `temporary` stops Drop and the destructor from unlinking it, and `published` lets
    // Withdraw take the name back. On failure both stay as they were, so the temporary is still
    // cleaned up.
    if (named) {
        made.temporary.clear();
        made.published = true;
    }
    return named;
}

// The .dbf goes first and without replacing, so a taken name is noticed before anything is
// changed. The .shp goes last, so that when it appears its companions already have their names.
// The .dbf and .shp must have been made; the other three are optional.
OutputSet::Publication OutputSet::PublishSet() {
    const auto failed = [this] {
        const int error = errno;
        Withdraw();
        errno = error;
        return error == EEXIST ? Publication::NameTaken : Publication::Failed;
    };
    if (!TakeName(SetFile::Dbf, false)) {
        return failed();
    }
    for (SetFile file : {SetFile::Shx, SetFile::Cpg, SetFile::Prj}) {
        if (Has(file)) {
            if (!TakeName(file, true)) {
                if (errno == EEXIST) {
                    // Without this, `failed` would turn the EEXIST into NameTaken, though the
                    // set's name was free.
                    errno = EIO; // only the .dbf and .shp names are taken without replacing
                }
                return failed();
            }
        } else if (file == SetFile::Cpg) {
            // A .cpg states the encoding of the .dbf text. One left from an earlier set would make
            // readers decode the new table wrongly, so it goes when this set brings none.
            const std::string leaf = leaf_ + kExtensions[Index(file)];
            ::unlinkat(folderFd_, leaf.c_str(), 0);
        }
    }
    if (!TakeName(SetFile::Shp, false)) {
        return failed();
    }
    return Publication::Done;
}

// The log is published apart from the set: it replaces an older log, and Withdraw does not take it
// back.
bool OutputSet::PublishLog() {
    return Has(SetFile::Log) && TakeName(SetFile::Log, true);
}

// Compares the file now under the name with the one made here. The open descriptor keeps the inode
// from being reused, so a match cannot be a newer file; a symbolic link is judged as itself, not
// by its target.
bool OutputSet::IsOurs(SetFile file, const std::string& leaf) const {
    const File& made = files_[Index(file)];
    struct stat info {};
    return made.fd >= 0 && ::fstatat(folderFd_, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           info.st_dev == made.device && info.st_ino == made.inode;
}

bool OutputSet::RenameWithoutReplacing(const std::string& from, const std::string& to) const {
    return ::renameat2(folderFd_, from.c_str(), folderFd_, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Hides the files of an older set under the same base. On Done the folder lock stays held, even
// when there was nothing to hide, until RestoreOld or RemoveOld; on Taken and Failed it is already
// released.
OutputSet::SetAside OutputSet::SetAsideOld() {
    if (folderFd_ < 0 && !OpenFolder()) {
        return SetAside::Failed;
    }
    // Another run replacing a set here finishes first: it would otherwise
    // set aside files of a set this run is publishing, or put back an old
    // file over one of them.
    lockFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX) != 0) {
        Unlock();
        return SetAside::Failed;
    }
    for (const char* extension : {".shp", ".SHP", ".dbf", ".DBF", ".shx", ".cpg", ".prj"}) {
        const std::string leaf = leaf_ + extension;
        // The .shp spellings come first in the list, so an empty `aside_` here means no .shp was
        // found. A table standing alone is not treated as an old set: "roads.dbf" without
        // "roads.shp" gives Taken and stays untouched.
        if (aside_.empty() && (extension[1] == 'd' || extension[1] == 'D')) {
            struct stat info {};
            if (::fstatat(folderFd_, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
                Unlock();
                return SetAside::Taken;
            }
        }
        bool moved = false;
        for (int tries = 0; !moved && tries < kNameTries; ++tries) {
            // Hidden, and ending in no set extension.
            std::string hidden = "." + leaf.substr(0, 200) + "-" + RandomSuffix();
            moved = RenameWithoutReplacing(leaf, hidden);
            if (moved) {
                aside_.push_back({leaf, std::move(hidden)});
            } else if (errno == ENOENT) {
                break; // the old set has no such file
            } else if (errno != EEXIST) {
                // RestoreOld makes system calls of its own that may overwrite errno. It puts back
                // what was already hidden and releases the lock.
                const int error = errno;
                RestoreOld();
                errno = error;
                return SetAside::Failed;
            }
        }
    }
    return SetAside::Done;
}

void OutputSet::RestoreOld() {
    // The .shp last, as a set is published.
    for (auto it = aside_.rbegin(); it != aside_.rend(); ++it) {
        // A name that something else holds by now is left alone, and the old file then keeps its
        // hidden name.
        RenameWithoutReplacing(it->hidden, it->leaf);
    }
    aside_.clear();
    Unlock();
}

// Makes the replacement final: after this RestoreOld has nothing to put back. The lock goes last,
// so another run waits until the hidden files are gone.
void OutputSet::RemoveOld() {
    for (const Aside& old : aside_) {
        ::unlinkat(folderFd_, old.hidden.c_str(), 0);
    }
    aside_.clear();
    Unlock();
}

void OutputSet::Unlock() {
    if (lockFd_ >= 0) {
        ::close(lockFd_); // and with it the lock
        // Lets Unlock be called again without effect, as happens when the destructor runs
        // RestoreOld after RemoveOld.
        lockFd_ = -1;
    }
}

void OutputSet::Withdraw() {
    // The .shp goes first, the reverse of publishing, so that it does not stand there while its
    // companions disappear.
    for (SetFile file : {SetFile::Shp, SetFile::Shx, SetFile::Dbf, SetFile::Cpg, SetFile::Prj}) {
        File& made = files_[Index(file)];
        const std::string leaf = leaf_ + kExtensions[Index(file)];
        // The name is removed only while it still leads to this run's file; one that another
        // program has since put there stays.
        if (made.published && IsOurs(file, leaf)) {
            ::unlinkat(folderFd_, leaf.c_str(), 0);
        }
        made.published = false;
    }
}

} // namespace varnoke
