// The files of one run: the shapefile set and its log. Each is made in the
// output folder without a name (or, where the file system cannot do that,
// under a temporary name that starts with '.' and ends in no set extension)
// and takes its name only when the run publishes it. A run that ends any
// other way, or is killed, leaves nothing a reader would take for a set.
//
// Publishing takes the names in this order: the .dbf without replacing
// anything (so of two runs on one base exactly one gets it, and the loser
// has touched nothing), then the .shx, .cpg and .prj, replacing older files
// of those names (the name is replaced, nothing is written through it), and
// the .shp last, again without replacing. A reader that finds the .shp finds
// the whole set. The log is published on its own, also after a failure.
//
// A completed run's files outlast a power cut: each of them, the log
// included, is written through to the disk before the first name is taken
// (SyncFiles), and the folder's names once the last is (SyncNames). A name
// that a power cut leaves then names a whole file, and a run that reported
// its set finished has it on the disk. A failed run's log is not waited for.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <varnoke/fileops.h>

#include "files/SysFolder.h"

namespace varnoke {

// Skipped: the lines a run left out (BadLines::Skip), published with the
// set and replaced like the .shx.
enum class SetFile { Shp, Shx, Dbf, Cpg, Prj, Log, Skipped };
inline constexpr int kSetFileCount = 7;

class OutputSet {
public:
    // `base` is the output path without its extension, as the run forms it.
    OutputSet(const std::string& base, const FileOps& ops);
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // The name `file` is published under: base + ".shp", ".shx", ".dbf",
    // ".cpg", ".prj", ".LOG" or ".skipped.txt".
    const std::string& Name(SetFile file) const { return names_[Index(file)]; }
    // The file the shapefile library means by `path`: one of the four names
    // it forms from the base (.shp, .shx, .dbf, .cpg). None for any other.
    std::optional<SetFile> LibraryFile(std::string_view path) const;

    // The run's file for `file`, made empty: made when first asked for,
    // emptied when asked again. kNoFile when it cannot be made.
    sys::NativeFile Make(SetFile file);
    // The file made for `file`; kNoFile when none was made.
    sys::NativeFile Descriptor(SetFile file) const { return files_[Index(file)].fd; }
    // The set is to have no such file: what was made for it goes.
    void Drop(SetFile file);
    bool Has(SetFile file) const { return files_[Index(file)].fd != sys::kNoFile; }

    enum class Publication {
        Done,
        NameTaken, // a .dbf or .shp of that name came first: nothing was taken
        Busy,   // another program holds the file BusyName() names: every name taken was given back
        Failed, // every name taken was given back
    };
    // Publishes the set's files (not the log). Where the set has no .cpg,
    // an older base.cpg is removed, as it would speak for another table.
    Publication PublishSet();
    // Publishes the log, replacing an older one. False on failure.
    bool PublishLog();
    // The name a replacing rename could not take because another program
    // held the file there (Publication::Busy, or PublishLog failing); empty
    // when none was held.
    const std::string& BusyName() const { return busy_; }
    // Removes the names PublishSet took, where they still name this run's
    // files.
    void Withdraw();

    // Writes every file the set has, the log included, through to the
    // disk; called before the first name is taken. False when one could not
    // be (SyncFailure names it); nothing is named then.
    bool SyncFiles();
    // Writes the folder's names through to the disk, where the system can;
    // called once the last name is taken. False when that failed
    // (SyncFailure names the folder).
    bool SyncNames();
    // The file or folder whose sync failed; empty when none did.
    const std::string& SyncFailure() const { return syncFailure_; }

    // Replacing an older set of the base: its files (the .shp first, so
    // that no reader pairs an old .shp with a new .dbf; then the .dbf, in
    // both letter cases, and the .shx, .cpg, .prj and .skipped.txt) are
    // renamed aside under hidden names before the set is published, and
    // removed once it is. A .dbf without a .shp is a set that another run
    // is publishing (it names the .shp last): that is not replaced. Runs
    // that replace a set in one folder do so one at a time, from here to
    // RestoreOld or RemoveOld.
    enum class SetAside {
        Done,
        Taken,  // a .dbf without a .shp: nothing was set aside
        Failed, // what was set aside is back under its name
    };
    SetAside SetAsideOld();
    // Puts the files set aside back under their names (the publication
    // failed).
    void RestoreOld();
    // Removes the files set aside (the new set has their names).
    void RemoveOld();

private:
    struct File {
        sys::NativeFile fd = sys::kNoFile;
        std::string temporary; // its name while unpublished, when it has one
        bool published = false;
    };

    static std::size_t Index(SetFile file) { return static_cast<std::size_t>(file); }
    sys::NativeFile MakeFile(SetFile file);
    std::string TemporaryName(SetFile file) const;
    std::string Leaf(SetFile file) const;
    // Gives the file its name; `replace` says whether an older file of that
    // name is replaced or makes it fail with Exists.
    sys::Error TakeName(SetFile file, bool replace);

    const FileOps& ops_;
    std::string folderPath_; // the folder part of the base ("." when none)
    std::string leaf_;       // the base's last component, possibly empty
    std::array<std::string, kSetFileCount> names_;
    std::array<File, kSetFileCount> files_;
    sys::Folder folder_;
    bool unnamed_ = true; // files can be made without a name here
    std::string busy_;
    std::string syncFailure_;
    struct Aside {
        std::string leaf;   // its name in the set
        std::string hidden; // its name while aside
    };
    std::vector<Aside> aside_;
};

} // namespace varnoke
