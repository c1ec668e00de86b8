// A run on Windows: ended by Task Manager (TerminateProcess) it leaves
// nothing, its log's lines end in CR LF, it reads a table that
// another program holds open for writing, it refuses a set whose name
// differs only in letter case, and it fails, naming the file, where another
// program holds an older file it would replace.
#include <varnoke/engine.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Child.h"
#include "ShapeSet.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

const std::string kTable = "NAME\tX\tY\na\t1\t2\nb\t3\t4\nc\t5\t6\n";

class WindowsRunTest : public TempDirTest {
protected:
    RunResult Convert(const std::string& input) {
        return RunConversion({.output = Path("out.shp"),
                              .input = input,
                              .fields = MakeFields({{"NAME", "S"}, {"X", "X"}, {"Y", "Y"}}),
                              .options = {}},
                             Recorder());
    }
};

// The child's side of the run that Task Manager ends: a run that has
// written its whole set and is about to publish it.
TEST(WindowsChild, ConvertsUntilItPublishes) {
    std::string mode;
    std::string folder;
    if (!Child::ChildRequest(mode, folder)) {
        GTEST_SKIP() << "runs only as the child process the Windows run tests start";
    }
    FileOps ops;
    ops.allow = [&](FileOp op, const std::string&) {
        if (op == FileOp::Publish) {
            Child::SayReady(folder);
            ::Sleep(120000); // until the test ends it
        }
        return true;
    };
    RunOptions options;
    options.fileOps = &ops;
    options.prj = "GEOGCS[\"x\"]";
    RunConversion({.output = folder + "/out.shp",
                   .input = folder + "/in.txt",
                   .fields = MakeFields({{"NAME", "S"}, {"X", "X"}, {"Y", "Y"}}),
                   .options = options},
                  {});
}

TEST_F(WindowsRunTest, ARunEndedByTaskManagerLeavesNothing) {
    Write("in.txt", kTable);
    Child child("convert", dir, "WindowsChild.ConvertsUntilItPublishes");
    ASSERT_TRUE(child.Ready()) << "the child's run did not come to publishing its set";
    EXPECT_EQ(Listing().size(), 2u + 6u) << "the run's six files, hidden, while it lives";
    child.End();
    EXPECT_EQ(ListingOnceSettled(dir), (std::set<std::string>{"in.txt", "ready"}));
}

TEST_F(WindowsRunTest, TheLogsLinesEndInCrLf) {
    ASSERT_EQ(Convert(Write("in.txt", kTable)).outcome, RunOutcome::Completed);
    EXPECT_EQ(Read(Path("out.LOG")), "Record Count: 3\r\n");
    Empty();
    ASSERT_EQ(Convert(Write("in.txt", kTable + "d\t7\t8\textra\n")).outcome, RunOutcome::Stopped);
    EXPECT_EQ(Read(Path("out.LOG")), "Erorr Line: d\t7\t8\textra\r\nRecord Count: -1\r\n");
}

TEST_F(WindowsRunTest, ATableAnotherProgramHoldsOpenForWritingIsConverted) {
    const std::string input = Write("in.txt", kTable);
    Child child("in.txt", dir);
    ASSERT_TRUE(child.Ready()) << "the child process did not open the table";
    ASSERT_EQ(Convert(input).outcome, RunOutcome::Completed);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadShapeSet(Path("out")).points.size(), 3u);
}

TEST_F(WindowsRunTest, ASetWhoseNameDiffersOnlyInLetterCaseIsThere) {
    for (const char* name : {"OUT.SHP", "Out.Dbf"}) {
        SCOPED_TRACE(name);
        Empty();
        messages.clear();
        Write(name, "older");
        const RunResult result = Convert(Write("in.txt", kTable));
        EXPECT_EQ(result.outcome, RunOutcome::Refused);
        // Named as the folder spells it.
        EXPECT_EQ(messages, std::vector<std::string>{"Shp file is already exist.\n" + Path(name)});
        EXPECT_EQ(result.existingFile, Path(name));
        EXPECT_EQ(Listing(), (std::set<std::string>{name, "in.txt"}));
    }
}

TEST_F(WindowsRunTest, AnOlderFileAnotherProgramHoldsFailsTheRunNamingIt) {
    const std::string input = Write("in.txt", kTable);
    Write("out.shx", "older");
    Child child("out.shx", dir);
    ASSERT_TRUE(child.Ready()) << "the child process did not open the .shx";
    EXPECT_EQ(Convert(input).outcome, RunOutcome::Failed);
    EXPECT_EQ(messages,
              std::vector<std::string>{"Could not write output files.\n" + Path("out.shx")});
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "out.shx", "out.LOG", "ready"}));
    EXPECT_EQ(Read(Path("out.LOG")), "Record Count: -1\r\n");
    child.End();
    EXPECT_EQ(Read(Path("out.shx")), "older");
}

TEST_F(WindowsRunTest, AnOlderLogAnotherProgramHoldsFailsTheRunNamingIt) {
    const std::string input = Write("in.txt", kTable);
    Write("out.LOG", "older\r\n");
    Child child("out.LOG", dir);
    ASSERT_TRUE(child.Ready()) << "the child process did not open the log";
    EXPECT_EQ(Convert(input).outcome, RunOutcome::Failed);
    EXPECT_EQ(messages,
              std::vector<std::string>{"Could not write output files.\n" + Path("out.LOG")});
    // The set it had published is taken back; the log stays as it was.
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "out.LOG", "ready"}));
    child.End();
    EXPECT_EQ(Read(Path("out.LOG")), "older\r\n");
}

// Each file is flushed (FlushFileBuffers) while it is still a hidden
// temporary, all of them before the first rename; the folder is not asked
// for, as Windows has no flush of a folder's names.
TEST_F(WindowsRunTest, EveryFileIsFlushedBeforeTheFirstRenameAndTheFolderIsNot) {
    const std::string input = Write("in.txt", kTable);
    std::vector<std::pair<FileOp, std::string>> steps;
    std::vector<std::set<std::string>> listings; // the folder at each flush
    FileOps ops;
    ops.allow = [&](FileOp op, const std::string& path) {
        if (op == FileOp::Sync || op == FileOp::Publish || op == FileOp::SyncFolder) {
            steps.emplace_back(op, path);
        }
        if (op == FileOp::Sync) {
            listings.push_back(Listing());
        }
        return true;
    };
    RunOptions options;
    options.fileOps = &ops;
    options.prj = "GEOGCS[\"x\"]";
    ASSERT_EQ(RunConversion({.output = Path("out.shp"),
                             .input = input,
                             .fields = MakeFields({{"NAME", "S"}, {"X", "X"}, {"Y", "Y"}}),
                             .options = options},
                            Recorder())
                  .outcome,
              RunOutcome::Completed);

    std::vector<std::pair<FileOp, std::string>> expected;
    for (const char* extension : {".shp", ".shx", ".dbf", ".cpg", ".prj", ".LOG"}) {
        expected.emplace_back(FileOp::Sync, Path(std::string("out") + extension));
    }
    for (const char* extension : {".dbf", ".shx", ".cpg", ".prj", ".shp", ".LOG"}) {
        expected.emplace_back(FileOp::Publish, Path(std::string("out") + extension));
    }
    EXPECT_EQ(steps, expected);
    for (const std::set<std::string>& listing : listings) {
        // The table and the run's six hidden temporaries, none yet named.
        ASSERT_EQ(listing.size(), 7u);
        for (const std::string& name : listing) {
            EXPECT_TRUE(name == "in.txt" || name.starts_with(".")) << name;
        }
    }
    EXPECT_EQ(ReadShapeSet(Path("out")).points.size(), 3u);
}

} // namespace
} // namespace varnoke::test
