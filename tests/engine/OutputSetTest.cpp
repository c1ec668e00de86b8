// The output set through the system's doors: files nobody sees until the
// set is published, names taken in order and never over a .dbf or .shp,
// and nothing left by a set that is not published or is withdrawn.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "SetFiles.h"
#include "System.h"
#include "TempDir.h"
#include "files/OutputSet.h"

namespace varnoke::test {
namespace {

// The bool parameter goes into ops.namedTemporaries in the constructor, before a test body hands
// ops to its OutputSet, so each test of this suite has to hold with the flag off and on.
class OutputSetTest : public TempDirTest, public ::testing::WithParamInterface<bool> {
protected:
    OutputSetTest() { ops.namedTemporaries = GetParam(); }

    FileOps ops;
};

TEST_P(OutputSetTest, AnUnpublishedSetLeavesNothing) {
    {
        // The inner scope matters: the set's destructor has to run before the folder is listed,
        // since the cleanup of an unpublished set is what is being checked.
        OutputSet set(Path("out"), ops);
        MakeAll(set);
    }
    EXPECT_EQ(Listing(), std::set<std::string>{});
}

TEST_P(OutputSetTest, APublishedSetHasEveryNameAndNoTemporary) {
    // Only an older .shx is put here. Unlike a .dbf or .shp it does not stop the publication, and
    // the loop at the end expects its bytes "older" to be gone.
    Write("out.shx", "older");
    {
        OutputSet set(Path("out"), ops);
        MakeAll(set);
        ASSERT_EQ(set.PublishSet(), OutputSet::Publication::Done);
        ASSERT_TRUE(set.PublishLog());
    }
    EXPECT_EQ(Listing(), (std::set<std::string>{"out.shp", "out.shx", "out.dbf", "out.cpg",
                                                "out.prj", "out.LOG"}));
    for (const char* extension : {".shp", ".shx", ".dbf", ".cpg", ".prj", ".LOG"}) {
        // Each file is expected to hold its own final path as its bytes, so contents published
        // under each other's names fail here even though the listing is right.
        EXPECT_EQ(Read(Path(std::string("out") + extension)), Path(std::string("out") + extension));
    }
}

TEST_P(OutputSetTest, AnOlderDbfOrShpStopsThePublicationAndNothingIsTaken) {
    for (const char* taken : {"out.dbf", "out.shp"}) {
        SCOPED_TRACE(taken);
        // Each round needs an empty folder, or the out.dbf of the first round would also stop the
        // second and hide whether out.shp does so by itself.
        Empty();
        Write(taken, "older");
        {
            OutputSet set(Path("out"), ops);
            MakeAll(set);
            EXPECT_EQ(set.PublishSet(), OutputSet::Publication::NameTaken);
        }
        // One expected name means that neither temporaries nor names taken before the clash may
        // remain. The set is already destroyed here, and Withdraw was never called.
        EXPECT_EQ(Listing(), std::set<std::string>{taken});
        EXPECT_EQ(Read(Path(taken)), "older");
    }
}

TEST_P(OutputSetTest, WithdrawingTakesBackEveryNameThePublicationTook) {
    {
        OutputSet set(Path("out"), ops);
        MakeAll(set);
        ASSERT_EQ(set.PublishSet(), OutputSet::Publication::Done);
        // Withdraw comes after a publication that ended in Done, so the names already stand in the
        // folder and have to be removed again, not just the temporaries.
        set.Withdraw();
    }
    EXPECT_EQ(Listing(), std::set<std::string>{});
}

TEST_P(OutputSetTest, WithdrawingLeavesANameThatAnotherFileNowHolds) {
    for (const char* taken : {"out.shp", "out.shx", "out.dbf", "out.cpg", "out.prj"}) {
        SCOPED_TRACE(taken);
        Empty();
        {
            OutputSet set(Path("out"), ops);
            MakeAll(set);
            ASSERT_EQ(set.PublishSet(), OutputSet::Publication::Done);
            // Another program moves the run's file away and puts one of its
            // own at the name.
            std::filesystem::rename(Path(taken), Path("moved"));
            // The name is the same but the file is a new one, so a withdrawal that went by name
            // alone would delete it. Each of the five names gets its own round.
            Write(taken, "another program's");
            set.Withdraw();
        }
        std::set<std::string> left = Listing();
        left.erase("moved"); // the run's file: not a name it took
        EXPECT_EQ(left, std::set<std::string>{taken});
        EXPECT_EQ(Read(Path(taken)), "another program's");
    }
}

TEST_P(OutputSetTest, PuttingAnOlderSetBackLeavesANameAnotherProgramTookMeanwhile) {
    for (const char* taken : {"out.shp", "out.shx", "out.dbf"}) {
        SCOPED_TRACE(taken);
        Empty();
        for (const char* name : {"out.shp", "out.shx", "out.dbf"}) {
            Write(name, std::string("old ") + name);
        }
        OutputSet set(Path("out"), ops);
        ASSERT_EQ(set.SetAsideOld(), OutputSet::SetAside::Done);
        // SetAsideOld has freed the three names, so this write creates a new file and does not
        // overwrite the old one. With out.shx taken, RestoreOld must bring back "old out.shp" and
        // "old out.dbf" and leave out.shx reading "another program's".
        Write(taken, "another program's");
        set.RestoreOld();
        for (const char* name : {"out.shp", "out.shx", "out.dbf"}) {
            // One side is made a string_view so that the characters are compared; two const char
            // pointers would be compared by address.
            EXPECT_EQ(Read(Path(name)), name == std::string_view(taken)
                                            ? std::string("another program's")
                                            : std::string("old ") + name)
                << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Temporaries, OutputSetTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "named" : "unnamed";
                         });

// The folder's doors that make or name a file never take a name that
// something already has: neither the file there nor what a link there leads
// to is opened, written or replaced.
enum class Door { MakeTemporary, Link, RenameName };
enum class Standing { File, LinkToAFile, LinkToNothing };

struct TakenNameCase {
    const char* name;
    Door door;
    Standing standing;
};

void PrintTo(const TakenNameCase& c, std::ostream* os) {
    *os << c.name;
}

class TakenNameTest : public TempDirTest, public ::testing::WithParamInterface<TakenNameCase> {};

TEST_P(TakenNameTest, FindsTheNameTakenAndLeavesWhatIsThere) {
    const TakenNameCase& c = GetParam();
    const std::string target = Write("target", "someone's bytes");
    switch (c.standing) {
    case Standing::File:
        // The file is moved to the name itself, so "target" no longer exists in this case and the
        // bytes are later read from "taken".
        ASSERT_TRUE(RenameOver(target, Path("taken")));
        break;
    case Standing::LinkToAFile:
    case Standing::LinkToNothing:
        if (c.standing == Standing::LinkToNothing) {
            // The target is removed before the link is made, which leaves a link whose path leads
            // nowhere.
            std::filesystem::remove(target);
        }
        if (!MakeSymlink(target, Path("taken"))) {
            GTEST_SKIP() << Unsupported("MakeSymlink");
        }
        break;
    }
    sys::Folder folder;
    ASSERT_EQ(folder.Open(dir), sys::Error::None);
    // RenameName works without an open file and leaves this at kNoFile, which is how the cleanup
    // below knows whether there is anything to discard.
    sys::NativeFile file = sys::kNoFile;
    sys::Error error = sys::Error::None;
    switch (c.door) {
    case Door::MakeTemporary:
        error = folder.MakeTemporary("taken", file);
        if (error == sys::Error::None) {
            // Reached only if the door wrongly succeeds. The write then makes the damage visible,
            // because the bytes checked at the end would no longer be "someone's bytes".
            sys::WriteFully(file, "run", 3, 0);
        }
        break;
    case Door::Link:
        // Link needs a file that has no name yet. Where none can be made the case is skipped, as
        // there is nothing to link.
        if (folder.MakeUnnamed(file) != sys::Error::None) {
            GTEST_SKIP() << "this system or file system makes no file without a name";
        }
        sys::WriteFully(file, "run", 3, 0);
        error = folder.Link(file, "taken");
        break;
    case Door::RenameName:
        Write("ours", "run");
        error = folder.RenameName("ours", "taken", false);
        break;
    }
    if (file != sys::kNoFile) {
        folder.Discard(file, "");
    }
    EXPECT_EQ(error, sys::Error::Exists);
    if (c.standing == Standing::File) {
        EXPECT_EQ(Read(Path("taken")), "someone's bytes");
    } else {
        // is_symlink looks at the link and does not follow it, so it also holds for a link to
        // nothing and fails if a regular file has replaced the link.
        EXPECT_TRUE(std::filesystem::is_symlink(Path("taken")));
        if (c.standing == Standing::LinkToAFile) {
            EXPECT_EQ(Read(target), "someone's bytes");
        } else {
            // Creating a file through a dangling link would make it at the link's target, so the
            // target must still be absent.
            EXPECT_FALSE(Exists(target));
        }
    }
}

// Seven of the nine pairs of door and standing are listed; Link over a link to a file and
// RenameName over a link to nothing are not among them.
INSTANTIATE_TEST_SUITE_P(
    Doors, TakenNameTest,
    ::testing::Values(
        TakenNameCase{"TemporaryOverAFile", Door::MakeTemporary, Standing::File},
        TakenNameCase{"TemporaryOverALinkToAFile", Door::MakeTemporary, Standing::LinkToAFile},
        TakenNameCase{"TemporaryOverALinkToNothing", Door::MakeTemporary, Standing::LinkToNothing},
        TakenNameCase{"LinkOverAFile", Door::Link, Standing::File},
        TakenNameCase{"LinkOverALinkToNothing", Door::Link, Standing::LinkToNothing},
        TakenNameCase{"RenameOverAFile", Door::RenameName, Standing::File},
        TakenNameCase{"RenameOverALinkToAFile", Door::RenameName, Standing::LinkToAFile}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varnoke::test
