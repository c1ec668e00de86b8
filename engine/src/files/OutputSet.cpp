#include "files/OutputSet.h"

#include <varnoke/paths.h>

#include "files/SysInfo.h"

namespace varnoke {
namespace {

constexpr const char* kExtensions[kSetFileCount] = {".shp", ".shx", ".dbf",        ".cpg",
                                                    ".prj", ".LOG", ".skipped.txt"};

// Six letters or digits, different for every call.
std::string RandomSuffix() {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6];
    sys::RandomBytes(bytes, sizeof bytes);
    std::string suffix;
    for (unsigned char byte : bytes) {
        suffix.push_back(kAlphabet[byte % (sizeof kAlphabet - 1)]);
    }
    return suffix;
}

// How often a temporary name is drawn again when it is taken.
constexpr int kNameTries = 100;

} // namespace

OutputSet::OutputSet(const std::string& base, const FileOps& ops) : ops_(ops) {
    PathParts parts = SplitPath(base);
    folderPath_ = std::move(parts.folder);
    leaf_ = std::move(parts.leaf);
    for (std::size_t i = 0; i < kSetFileCount; ++i) {
        names_[i] = base + kExtensions[i];
    }
    unnamed_ = !ops.namedTemporaries;
}

OutputSet::~OutputSet() {
    RestoreOld(); // an older set set aside goes back where nothing took its place
    for (File& file : files_) {
        if (file.fd != sys::kNoFile) {
            folder_.Discard(file.fd, file.temporary);
        }
    }
}

std::optional<SetFile> OutputSet::LibraryFile(std::string_view path) const {
    for (SetFile file : {SetFile::Shp, SetFile::Shx, SetFile::Dbf, SetFile::Cpg}) {
        if (path == Name(file)) {
            return file;
        }
    }
    return std::nullopt;
}

std::string OutputSet::Leaf(SetFile file) const {
    return leaf_ + kExtensions[Index(file)];
}

std::string OutputSet::TemporaryName(SetFile file) const {
    // Starts with '.', so that folder listings hide it, and ends in no set
    // extension, so that no reader takes it for a set. A long base is
    // shortened so that the name stays within the file system's limit.
    return "." + leaf_.substr(0, 200) + kExtensions[Index(file)] + "-" + RandomSuffix();
}

sys::NativeFile OutputSet::MakeFile(SetFile file) {
    if (!ops_.Allows(FileOp::Create, Name(file))) {
        return sys::kNoFile;
    }
    if (!folder_.IsOpen() && folder_.Open(folderPath_) != sys::Error::None) {
        return sys::kNoFile;
    }
    File& made = files_[Index(file)];
    sys::NativeFile fd = sys::kNoFile;
    if (unnamed_) {
        const sys::Error error = folder_.MakeUnnamed(fd);
        if (error == sys::Error::Unsupported) {
            unnamed_ = false; // this file system has no unnamed files
        } else if (error != sys::Error::None) {
            return sys::kNoFile;
        }
    }
    for (int tries = 0; fd == sys::kNoFile && tries < kNameTries; ++tries) {
        std::string name = TemporaryName(file);
        const sys::Error error = folder_.MakeTemporary(name, fd);
        if (error == sys::Error::None) {
            made.temporary = std::move(name);
        } else if (error != sys::Error::Exists) {
            return sys::kNoFile;
        }
    }
    made.fd = fd;
    return fd;
}

sys::NativeFile OutputSet::Make(SetFile file) {
    const File& made = files_[Index(file)];
    if (made.fd == sys::kNoFile) {
        return MakeFile(file);
    }
    return sys::Truncate(made.fd, 0) == sys::Error::None ? made.fd : sys::kNoFile;
}

void OutputSet::Drop(SetFile file) {
    File& made = files_[Index(file)];
    if (made.fd != sys::kNoFile) {
        folder_.Discard(made.fd, made.temporary);
    }
    made = File{};
}

sys::Error OutputSet::TakeName(SetFile file, bool replace) {
    if (!ops_.Allows(FileOp::Publish, Name(file))) {
        return sys::Error::Other;
    }
    File& made = files_[Index(file)];
    if (made.published) {
        return sys::Error::None; // named already (a log rewritten after a failure)
    }
    const std::string leaf = Leaf(file);
    sys::Error error = sys::Error::None;
    if (made.temporary.empty()) {
        if (!replace) {
            error = folder_.Link(made.fd, leaf);
        } else {
            // A link under a temporary name first, then a rename over the
            // name: what stood there is replaced, never written through.
            std::string temporary;
            error = sys::Error::Exists;
            for (int tries = 0; error == sys::Error::Exists && tries < kNameTries; ++tries) {
                temporary = TemporaryName(file);
                error = folder_.Link(made.fd, temporary);
            }
            if (error != sys::Error::None) {
                return error;
            }
            error = folder_.Rename(made.fd, temporary, leaf, true, !ops_.noLinks);
            if (error != sys::Error::None) {
                folder_.Remove(temporary);
            }
        }
    } else {
        error = folder_.Rename(made.fd, made.temporary, leaf, replace, !ops_.noLinks);
        if (error == sys::Error::None) {
            made.temporary.clear();
        }
    }
    made.published = error == sys::Error::None;
    if (error == sys::Error::Busy) {
        busy_ = Name(file);
    }
    return error;
}

OutputSet::Publication OutputSet::PublishSet() {
    const auto failed = [this](sys::Error error) {
        Withdraw();
        switch (error) {
        case sys::Error::Exists:
            return Publication::NameTaken;
        case sys::Error::Busy:
            return Publication::Busy;
        default:
            return Publication::Failed;
        }
    };
    if (const sys::Error error = TakeName(SetFile::Dbf, false); error != sys::Error::None) {
        return failed(error);
    }
    for (SetFile file : {SetFile::Shx, SetFile::Cpg, SetFile::Prj, SetFile::Skipped}) {
        if (Has(file)) {
            if (const sys::Error error = TakeName(file, true); error != sys::Error::None) {
                // Only the .dbf and .shp names are taken without replacing.
                return failed(error == sys::Error::Exists ? sys::Error::Other : error);
            }
        } else if (file == SetFile::Cpg) {
            folder_.Remove(Leaf(file));
        }
    }
    if (const sys::Error error = TakeName(SetFile::Shp, false); error != sys::Error::None) {
        return failed(error);
    }
    return Publication::Done;
}

bool OutputSet::SyncFiles() {
    for (std::size_t i = 0; i < kSetFileCount; ++i) {
        const SetFile file = static_cast<SetFile>(i);
        if (!Has(file)) {
            continue;
        }
        if (!ops_.Allows(FileOp::Sync, Name(file)) ||
            sys::SyncData(files_[i].fd) != sys::Error::None) {
            syncFailure_ = Name(file);
            return false;
        }
    }
    return true;
}

bool OutputSet::SyncNames() {
    if (!sys::Folder::kSyncsNames) {
        return true;
    }
    if (!ops_.Allows(FileOp::SyncFolder, folderPath_) || folder_.SyncNames() != sys::Error::None) {
        syncFailure_ = folderPath_;
        return false;
    }
    return true;
}

bool OutputSet::PublishLog() {
    return Has(SetFile::Log) && TakeName(SetFile::Log, true) == sys::Error::None;
}

OutputSet::SetAside OutputSet::SetAsideOld() {
    if (!folder_.IsOpen() && folder_.Open(folderPath_) != sys::Error::None) {
        return SetAside::Failed;
    }
    // Another run replacing a set here finishes first: it would otherwise
    // set aside files of a set this run is publishing, or put back an old
    // file over one of them.
    if (folder_.Lock() != sys::Error::None) {
        return SetAside::Failed;
    }
    for (const char* extension :
         {".shp", ".SHP", ".dbf", ".DBF", ".shx", ".cpg", ".prj", ".skipped.txt"}) {
        const std::string leaf = leaf_ + extension;
        if (aside_.empty() && (extension[1] == 'd' || extension[1] == 'D') &&
            sys::KindAt(JoinPath(folderPath_, leaf)) != sys::NameKind::None) {
            folder_.Unlock();
            return SetAside::Taken;
        }
        bool moved = false;
        for (int tries = 0; !moved && tries < kNameTries; ++tries) {
            // Hidden, and ending in no set extension.
            std::string hidden = "." + leaf.substr(0, 200) + "-" + RandomSuffix();
            const sys::Error error = folder_.RenameName(leaf, hidden, true);
            moved = error == sys::Error::None;
            if (moved) {
                aside_.push_back({leaf, std::move(hidden)});
            } else if (error == sys::Error::NotFound) {
                break; // the old set has no such file
            } else if (error != sys::Error::Exists) {
                RestoreOld();
                return SetAside::Failed;
            }
        }
    }
    return SetAside::Done;
}

void OutputSet::RestoreOld() {
    // The .shp last, as a set is published.
    for (auto it = aside_.rbegin(); it != aside_.rend(); ++it) {
        folder_.RenameName(it->hidden, it->leaf, false);
    }
    aside_.clear();
    folder_.Unlock();
}

void OutputSet::RemoveOld() {
    for (const Aside& old : aside_) {
        folder_.Remove(old.hidden);
    }
    aside_.clear();
    folder_.Unlock();
}

void OutputSet::Withdraw() {
    for (SetFile file :
         {SetFile::Shp, SetFile::Shx, SetFile::Dbf, SetFile::Cpg, SetFile::Prj, SetFile::Skipped}) {
        File& made = files_[Index(file)];
        if (made.published && made.fd != sys::kNoFile) {
            folder_.RemoveIfSame(made.fd, Leaf(file));
            // Closed at once: on Windows the name goes only with the last
            // handle, and an older set put back needs it now.
            folder_.Discard(made.fd, made.temporary);
            made = File{};
        }
        made.published = false;
    }
}

} // namespace varnoke
