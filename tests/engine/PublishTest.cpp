// A run's set appears whole or not at all: its files are named only at the
// end, planted links are never written through, two runs on one base give
// one set, and whatever stops a run leaves nothing in the way of the next.
#include <varnoke/engine.h>
#include <varnoke/fileops.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <thread>

#include "PointTable.h"
#include "ShapeSet.h"
#include "System.h"
#include "TempDir.h"
#include "files/SysFolder.h"

namespace varnoke::test {
namespace {

// Runs whole conversions in a temporary folder and checks what each leaves there: outcome,
// messages, file names, log and the points read back. The tests steer a run through the `allow`
// hook of FileOps, which is asked before a step with the step's kind and path. Answering false
// makes the step fail. Answering true lets it go on, and the run stands still until the answer
// comes, so a test can start a rival run, change the input or list the folder at an exact moment.
// The cases rest on one order: files are made, then flushed, then named with the table first, and
// the folder is flushed last.
const std::vector<std::string> kSetExtensions = {".shp", ".shx", ".dbf", ".cpg", ".prj", ".LOG"};

class AllOrNothingTest : public TempDirTest {
protected:
    // Leaves `overwrite` at its default, so a set already at out.shp makes the run refused. An
    // empty `prj` gives a set without out.prj, which is why some listings below hold five files of
    // the set and others six. Messages gather in the fixture's `messages`, which is not cleared
    // here: a test that converts more than once clears it between runs.
    RunResult Convert(const std::string& input, const FileOps* ops = nullptr,
                      const std::string& prj = {}) {
        RunOptions options;
        options.fileOps = ops;
        options.prj = prj;
        return RunConversion(
            {.output = Path("out.shp"), .input = input, .fields = Fields(), .options = options},
            Recorder());
    }

    // The names in the folder that are the run's temporary files.
    std::set<std::string> Temporaries() const {
        std::set<std::string> names;
        for (const std::string& name : Listing()) {
            // The set's names and the tests' own inputs begin with a letter, so a leading dot is
            // enough to tell the run's files apart.
            if (name.starts_with(".")) {
                names.insert(name);
            }
        }
        return names;
    }

    static bool IsLink(const std::string& path) {
        std::error_code ignored;
        // symlink_status looks at the link itself, where status would follow it to its target.
        // With the error_code overload a name that is not there gives false instead of an
        // exception.
        return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored));
    }
};

TEST_F(AllOrNothingTest, LinksAtTheReplacedNamesAreReplacedNotWrittenThrough) {
    const std::string victim = Write("victim", "not to be written");
    // The .shp and .dbf names are left out: a link at either of those counts as an existing set
    // and refuses the run, as the next test shows.
    for (const char* name : {"out.shx", "out.cpg", "out.prj", "out.LOG"}) {
        if (!MakeSymlink(victim, Path(name))) {
            GTEST_SKIP() << Unsupported("MakeSymlink");
        }
    }
    const RunResult result = Convert(Write("in.txt", Table(3, "a")), nullptr, "PROJCS[\"x\"]");
    ASSERT_EQ(result.outcome, RunOutcome::Completed);
    // Had the run opened one of the names for writing, the bytes would have landed in this file
    // through the link.
    EXPECT_EQ(Read(victim), "not to be written");
    for (const char* name : {"out.shx", "out.cpg", "out.prj", "out.LOG"}) {
        EXPECT_FALSE(IsLink(Path(name))) << name;
    }
    // A .shx is a header of 100 bytes and 8 bytes for each record, so three points make 124.
    EXPECT_EQ(Read(Path("out.shx")).size(), 100u + 3 * 8);
    EXPECT_EQ(Read(Path("out.cpg")), "UTF-8");
    EXPECT_EQ(Read(Path("out.prj")), "PROJCS[\"x\"]");
    EXPECT_EQ(ReadLog(Path("out.LOG")), "Record Count: 3\n");
}

TEST_F(AllOrNothingTest, ADanglingLinkAtTheSetsNamesCountsAsExisting) {
    const std::string input = Write("in.txt", Table(3, "a"));
    for (const char* name : {"out.shp", "out.dbf", "out.SHP", "out.DBF"}) {
        SCOPED_TRACE(name);
        // The target's folder does not exist, so a test for existence that follows links would
        // find nothing here and let the run go on.
        if (!MakeSymlink(Path("elsewhere/target"), Path(name))) {
            GTEST_SKIP() << Unsupported("MakeSymlink");
        }
        messages.clear();
        EXPECT_EQ(Convert(input).outcome, RunOutcome::Refused);
        EXPECT_EQ(messages, std::vector<std::string>{"Shp file is already exist.\n" + Path(name)});
        // Neither the target nor its folder may come into being through the link.
        EXPECT_FALSE(Exists(Path("elsewhere")));
        EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", name}));
        // Each name is tried alone; a link left over would refuse the next round on its own
        // account.
        std::filesystem::remove(Path(name));
    }
}

// Two runs on one base: the second runs whole while the first waits at one
// step of publishing. Exactly one set results, every file of it from one
// table, and the loser is refused and leaves nothing of its own.
struct RaceCase {
    const char* label;
    std::string waitAt; // the name whose publishing the first run waits at
    // Follows from `waitAt`: the hook is asked before the name is taken, so a first run waiting at
    // out.dbf holds nothing yet and loses, while one waiting at a later name already holds the
    // table's name and wins.
    bool firstWins;
    bool namedTemporaries;
    // Set only together with `namedTemporaries` in the cases below.
    bool noLinks;
};

void PrintTo(const RaceCase& c, std::ostream* os) {
    *os << c.label;
}

class RaceTest : public AllOrNothingTest, public ::testing::WithParamInterface<RaceCase> {};

// Needs no threads: the second run is called from inside the first one's hook and returns before
// the hook answers, so the two interleave the same way each time.
TEST_P(RaceTest, ExactlyOneRunPublishes) {
    const RaceCase& c = GetParam();
    const std::string first = Write("first.txt", Table(5, "first"));
    const std::string second = Write("second.txt", Table(7, "second"));
    std::vector<std::string> secondMessages;
    RunResult secondResult;
    bool ran = false;
    FileOps ops;
    ops.namedTemporaries = c.namedTemporaries;
    ops.noLinks = c.noLinks;
    ops.allow = [&](FileOp op, const std::string& path) {
        if (op == FileOp::Publish && path == Path(c.waitAt) && !ran) {
            // Set before the nested run starts, so the rival runs once even if the first run asks
            // about the same name again.
            ran = true;
            // The second run gets the same way of publishing but no `allow` hook of its own, so it
            // goes through without waiting or starting a third run.
            FileOps plain;
            plain.namedTemporaries = c.namedTemporaries;
            plain.noLinks = c.noLinks;
            RunOptions options;
            options.fileOps = &plain;
            secondResult =
                RunConversion({.output = Path("out.shp"),
                               .input = second,
                               .fields = Fields(),
                               .options = options},
                              [&](const std::string& text) { secondMessages.push_back(text); });
        }
        return true;
    };
    const RunResult firstResult = Convert(first, &ops);
    // Without this a run that never asked to publish `waitAt` would leave `secondResult` unset,
    // and the checks below would compare a race that did not take place.
    ASSERT_TRUE(ran);

    const RunResult& winner = c.firstWins ? firstResult : secondResult;
    const RunResult& loser = c.firstWins ? secondResult : firstResult;
    // The first run reports through Recorder() into the fixture's `messages`, the second into its
    // own list, so the loser's words can be told from the winner's.
    const std::vector<std::string>& loserMessages = c.firstWins ? secondMessages : messages;
    EXPECT_EQ(winner.outcome, RunOutcome::Completed);
    EXPECT_EQ(loser.outcome, RunOutcome::Refused);
    // The loser names the table the winner published (or is publishing).
    EXPECT_EQ(loserMessages,
              std::vector<std::string>{"Shp file is already exist.\n" + Path("out.dbf")});

    const int points = c.firstWins ? 5 : 7;
    const ShapeSet set = ReadShapeSet(Path("out"));
    ASSERT_TRUE(set.opened);
    EXPECT_EQ(set.points.size(), static_cast<std::size_t>(points));
    ASSERT_EQ(set.records, points);
    // The two tables differ in the name on every row and in their length, so a .dbf of one run
    // beside a .shp of the other would show here or in the counts above.
    for (const auto& row : set.values) {
        EXPECT_EQ(row[0], c.firstWins ? "first" : "second");
    }
    // The index must match the same winner: 5 points give 140 bytes, 7 give 156.
    EXPECT_EQ(Read(Path("out.shx")).size(), 100u + 8u * static_cast<std::size_t>(points));
    EXPECT_EQ(ReadLog(Path("out.LOG")), "Record Count: " + std::to_string(points) + "\n");
    // Both inputs and one set of five; no .prj, as neither run was given one, and no temporary
    // file of the loser.
    EXPECT_EQ(Listing(), (std::set<std::string>{"first.txt", "second.txt", "out.shp", "out.shx",
                                                "out.dbf", "out.cpg", "out.LOG"}));
}

// Waiting at out.dbf lets the second run win, and waiting at out.shx, out.cpg or out.shp lets the
// first win. A change to the order in which names are taken would have to be carried over into
// `firstWins`.
INSTANTIATE_TEST_SUITE_P(
    Runs, RaceTest,
    ::testing::Values(
        RaceCase{"second first at the table's name", "out.dbf", false, false, false},
        RaceCase{"first holds the table's name", "out.shx", true, false, false},
        RaceCase{"first holds all but the geometry's name", "out.shp", true, false, false},
        RaceCase{"named temporaries, second first", "out.dbf", false, true, false},
        RaceCase{"named temporaries, first holds the table", "out.shx", true, true, false},
        RaceCase{"without links, second first", "out.dbf", false, true, true},
        RaceCase{"without links, first holds the table", "out.cpg", true, true, true}));

TEST_F(AllOrNothingTest, ARunThatComesToPublishSecondTouchesNothingOfTheSetThatWon) {
    // Both runs pass the existence test; the late one then finds the names
    // taken and must not have replaced a file of the set that won.
    const std::string early = Write("early.txt", Table(5, "early"));
    const std::string late = Write("late.txt", Table(9, "late"));
    // Two one-time signals fix the order: the late run tells that it has reached the table's name,
    // the early run then goes from start to end, and only after that is the late one let on.
    std::promise<void> lateWaits;
    std::promise<void> earlyDone;
    std::shared_future<void> resume = earlyDone.get_future().share();
    FileOps lateOps;
    lateOps.allow = [&](FileOp op, const std::string& path) {
        if (op == FileOp::Publish && path == Path("out.dbf")) {
            // A promise can be set once, and a second set_value throws, so this counts on the late
            // run asking to publish out.dbf a single time.
            lateWaits.set_value();
            resume.wait();
        }
        return true;
    };
    // The late run works on another thread, so it keeps its messages apart from the fixture's
    // `messages`, which the early run fills on this one.
    std::vector<std::string> lateMessages;
    RunResult lateResult;
    std::thread lateRun([&] {
        RunOptions options;
        options.fileOps = &lateOps;
        lateResult = RunConversion(
            {.output = Path("out.shp"), .input = late, .fields = Fields(), .options = options},
            [&](const std::string& text) { lateMessages.push_back(text); });
    });
    // From here on the late run is past its existence test and has taken no name, so the early run
    // meets an empty place.
    lateWaits.get_future().wait();
    const RunResult earlyResult = Convert(early);
    earlyDone.set_value();
    // The join must come before `lateResult` and `lateMessages` are read, since the other thread
    // writes them until it ends.
    lateRun.join();

    EXPECT_EQ(earlyResult.outcome, RunOutcome::Completed);
    EXPECT_EQ(lateResult.outcome, RunOutcome::Refused);
    EXPECT_EQ(lateMessages,
              std::vector<std::string>{"Shp file is already exist.\n" + Path("out.dbf")});
    const ShapeSet set = ReadShapeSet(Path("out"));
    EXPECT_EQ(set.points.size(), 5u);
    // Five points of the early table give 140 bytes; nine of the late one would give 172.
    EXPECT_EQ(Read(Path("out.shx")).size(), 100u + 5 * 8);
    EXPECT_EQ(ReadLog(Path("out.LOG")), "Record Count: 5\n");
    EXPECT_EQ(Listing(), (std::set<std::string>{"early.txt", "late.txt", "out.shp", "out.shx",
                                                "out.dbf", "out.cpg", "out.LOG"}));
}

// A failure at one step: the message, and what is left.
struct StepCase {
    const char* label;
    FileOp op;
    std::string name; // of the output file the step works on
    // In the cases below a step that makes or reopens a file ends in Refused, and a step that
    // flushes or names one ends in Failed. Only the second kind is written to the log.
    RunOutcome outcome;
    std::string message;
    // The file the message names on a line of its own; none when empty.
    std::string named = {};
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.label;
}

class FailedStepTest : public AllOrNothingTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FailedStepTest, LeavesNothingButALogAndTheRetrySucceeds) {
    const StepCase& c = GetParam();
    const std::string input = Write("in.txt", Table(20, "a"));
    // Written once, ahead of both rounds. Where the run is refused or cannot name its log, this
    // text has to survive both; otherwise the first round replaces it and the second replaces that
    // log in turn.
    Write("out.LOG", AsLogBytes("an older log\n"));
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporaries" : "unnamed files");
        messages.clear();
        FileOps ops;
        ops.namedTemporaries = named;
        ops.allow = [&](FileOp op, const std::string& path) {
            // The hook is given the name the file will have in the set, even while the file is
            // unnamed or under a temporary name, so one comparison serves both rounds. Steps on
            // the other files go on as usual.
            return !(op == c.op && path == Path(c.name));
        };
        const RunResult result = Convert(input, &ops, "GEOGCS[\"y\"]");
        EXPECT_EQ(result.outcome, c.outcome);
        // For "index not made" this expects "Could not create SHP File.", a line break and the
        // path of out.shp, not of out.shx; for "table not made" the message stands alone.
        EXPECT_EQ(messages, std::vector<std::string>{
                                c.named.empty() ? c.message : c.message + "\n" + Path(c.named)});
        // Holds for a failure at any of the names, so names taken before the failing one have to
        // be given up again.
        EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "out.LOG"}));
        // A refused run leaves the older log alone; a failed one says so
        // in the log, where it may still publish one.
        const std::string log = ReadLog(Path("out.LOG"));
        if (c.outcome == RunOutcome::Refused || (c.op == FileOp::Publish && c.name == "out.LOG")) {
            EXPECT_EQ(log, "an older log\n");
        } else {
            EXPECT_EQ(log, "Record Count: -1\n");
        }
    }
    messages.clear();
    // Runs without a hook and without `overwrite`, so it can complete only if the failed rounds
    // left nothing that counts as a set.
    EXPECT_EQ(Convert(input, nullptr, "GEOGCS[\"y\"]").outcome, RunOutcome::Completed);
    EXPECT_EQ(ReadLog(Path("out.LOG")), "Record Count: 20\n");
    EXPECT_EQ(ReadShapeSet(Path("out")).points.size(), 20u);
}

// The message follows the kind of step as well as the file: making a file names its own format,
// naming or flushing one gives the common message, and a flush adds the path of the file
// concerned. A new output file needs a case for each of the three.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedStepTest,
    ::testing::Values(StepCase{"geometry not made", FileOp::Create, "out.shp", RunOutcome::Refused,
                               "Could not create SHP File.", "out.shp"},
                      StepCase{"index not made", FileOp::Create, "out.shx", RunOutcome::Refused,
                               "Could not create SHP File.", "out.shp"},
                      StepCase{"index not reopened", FileOp::Open, "out.shx", RunOutcome::Refused,
                               "Could not create SHP File.", "out.shp"},
                      StepCase{"table not made", FileOp::Create, "out.dbf", RunOutcome::Refused,
                               "Could not create DBF File."},
                      StepCase{"code page not made", FileOp::Create, "out.cpg", RunOutcome::Refused,
                               "Could not create DBF File."},
                      StepCase{"log not made", FileOp::Create, "out.LOG", RunOutcome::Refused,
                               "Could not create LOG File."},
                      StepCase{"coordinate system not made", FileOp::Create, "out.prj",
                               RunOutcome::Refused, "Could not create PRJ File."},
                      StepCase{"table not named", FileOp::Publish, "out.dbf", RunOutcome::Failed,
                               "Could not write output files."},
                      StepCase{"index not named", FileOp::Publish, "out.shx", RunOutcome::Failed,
                               "Could not write output files."},
                      StepCase{"code page not named", FileOp::Publish, "out.cpg",
                               RunOutcome::Failed, "Could not write output files."},
                      StepCase{"coordinate system not named", FileOp::Publish, "out.prj",
                               RunOutcome::Failed, "Could not write output files."},
                      StepCase{"geometry not named", FileOp::Publish, "out.shp", RunOutcome::Failed,
                               "Could not write output files."},
                      StepCase{"log not named", FileOp::Publish, "out.LOG", RunOutcome::Failed,
                               "Could not write output files."},
                      StepCase{"geometry not on the disk", FileOp::Sync, "out.shp",
                               RunOutcome::Failed, "Could not write output files.", "out.shp"},
                      StepCase{"index not on the disk", FileOp::Sync, "out.shx", RunOutcome::Failed,
                               "Could not write output files.", "out.shx"},
                      StepCase{"table not on the disk", FileOp::Sync, "out.dbf", RunOutcome::Failed,
                               "Could not write output files.", "out.dbf"},
                      StepCase{"code page not on the disk", FileOp::Sync, "out.cpg",
                               RunOutcome::Failed, "Could not write output files.", "out.cpg"},
                      StepCase{"coordinate system not on the disk", FileOp::Sync, "out.prj",
                               RunOutcome::Failed, "Could not write output files.", "out.prj"},
                      StepCase{"log not on the disk", FileOp::Sync, "out.LOG", RunOutcome::Failed,
                               "Could not write output files.", "out.LOG"}));

// What the run writes through to the disk, and when: every file of the set,
// the log included, before the first name is taken; the folder's names
// after the last one.
class DiskOrderTest : public AllOrNothingTest {
protected:
    struct Step {
        FileOp op;
        std::string path;
        std::set<std::string> setNames; // the set's names in the folder at that step
    };

    // Runs on `input`, replacing an older set, and records each flush and
    // each name taken.
    std::vector<Step> Record(const std::string& input, bool named) {
        std::vector<Step> steps;
        FileOps ops;
        ops.namedTemporaries = named;
        ops.allow = [&](FileOp op, const std::string& path) {
            if (op == FileOp::Sync || op == FileOp::Publish || op == FileOp::SyncFolder) {
                // Recorded before the step is carried out, so `setNames` shows the folder without
                // that step's effect: a Publish entry does not yet count its own name.
                steps.push_back({op, path, SetNames()});
            }
            return true;
        };
        RunOptions options;
        options.fileOps = &ops;
        // A .prj is asked for so that the set has all six files of `kSetExtensions`.
        options.prj = "GEOGCS[\"x\"]";
        options.overwrite = true;
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // that returns the steps cannot do.
        EXPECT_EQ(
            RunConversion(
                {.output = Path("out.shp"), .input = input, .fields = Fields(), .options = options},
                Recorder())
                .outcome,
            RunOutcome::Completed);
        return steps;
    }

    // Gives bare names as Listing() does, and leaves out temporaries, which begin with a dot.
    // AllNames() gives full paths instead, to compare with what the hook is handed.
    std::set<std::string> SetNames() const {
        std::set<std::string> names;
        for (const std::string& name : Listing()) {
            if (name.starts_with("out.")) {
                names.insert(name);
            }
        }
        return names;
    }

    std::set<std::string> AllNames() const {
        std::set<std::string> names;
        for (const std::string& extension : kSetExtensions) {
            names.insert(Path("out" + extension));
        }
        return names;
    }
};

TEST_F(DiskOrderTest, EveryFileIsOnTheDiskBeforeTheFirstNameIsTaken) {
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporaries" : "unnamed files");
        // The second round would otherwise find the first one's set, and Convert, which does not
        // ask to overwrite, would be refused.
        Empty();
        const std::string input = Write("in.txt", Table(2000, "a"));
        ASSERT_EQ(Convert(input, nullptr, "GEOGCS[\"old\"]").outcome, RunOutcome::Completed);
        const std::set<std::string> old = SetNames();
        const std::vector<Step> steps = Record(input, named);

        // A multiset, so that a file flushed twice makes the comparison below fail just as one not
        // flushed at all does.
        std::multiset<std::string> synced;
        std::set<std::string> published;
        for (const Step& step : steps) {
            if (step.op == FileOp::Sync) {
                EXPECT_TRUE(published.empty()) << step.path << " flushed after a name was taken";
                // The older set still stands: it is set aside only once the
                // new one is on the disk.
                EXPECT_EQ(step.setNames, old) << step.path;
                synced.insert(step.path);
            } else if (step.op == FileOp::Publish) {
                published.insert(step.path);
            }
        }
        const std::set<std::string> all = AllNames();
        EXPECT_EQ(synced, std::multiset<std::string>(all.begin(), all.end()));
        EXPECT_EQ(published, all);
        EXPECT_EQ(ReadShapeSet(Path("out")).points.size(), 2000u);
    }
}

TEST_F(DiskOrderTest, TheFoldersNamesAreOnTheDiskAfterTheLastNameIsTaken) {
    if (!sys::Folder::kSyncsNames) {
        GTEST_SKIP() << "Windows documents no flush of a folder's names: the Windows run tests "
                        "check that none is asked for";
    }
    const std::string input = Write("in.txt", Table(20, "a"));
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporaries" : "unnamed files");
        const std::vector<Step> steps = Record(input, named);
        ASSERT_FALSE(steps.empty());
        // The last step, and the only one of its kind: once all six names
        // are in the folder.
        const Step& last = steps.back();
        // The folder itself is the path of this step, and the hook sees it with all names of the
        // set already in place.
        EXPECT_EQ(last.op, FileOp::SyncFolder);
        EXPECT_EQ(last.path, dir);
        std::set<std::string> all;
        // Bare names here, since `setNames` comes from the folder's listing and not from the paths
        // given to the hook.
        for (const std::string& extension : kSetExtensions) {
            all.insert("out" + extension);
        }
        EXPECT_EQ(last.setNames, all);
        EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                                [](const Step& step) { return step.op == FileOp::SyncFolder; }),
                  1);
    }
}

TEST_F(AllOrNothingTest, AFolderWhoseNamesCannotBeSyncedFailsTheRunAndKeepsTheOlderSet) {
    if (!sys::Folder::kSyncsNames) {
        GTEST_SKIP() << "Windows documents no flush of a folder's names, so none can fail";
    }
    const std::string input = Write("in.txt", Table(20, "new"));
    // The older set has three points and no .prj, and the new table twenty, so the count read back
    // tells which set stands.
    ASSERT_EQ(Convert(Write("old.txt", Table(3, "old")), nullptr).outcome, RunOutcome::Completed);
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporaries" : "unnamed files");
        messages.clear();
        FileOps ops;
        ops.namedTemporaries = named;
        // Fails the last step of publishing, when the new files already have their names, so the
        // run has to take them back and restore what it set aside.
        ops.allow = [](FileOp op, const std::string&) { return op != FileOp::SyncFolder; };
        RunOptions options;
        options.fileOps = &ops;
        options.overwrite = true;
        const RunResult result = RunConversion(
            {.output = Path("out.shp"), .input = input, .fields = Fields(), .options = options},
            Recorder());
        EXPECT_EQ(result.outcome, RunOutcome::Failed);
        EXPECT_EQ(messages, std::vector<std::string>{"Could not write output files.\n" + dir});
        // The older set is back, the log says the run failed, and nothing
        // of the run is left under another name.
        EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "old.txt", "out.shp", "out.shx",
                                                    "out.dbf", "out.cpg", "out.LOG"}));
        // The second round starts from what the first one restored, so it also shows that the
        // restored set can be replaced and restored again.
        EXPECT_EQ(ReadShapeSet(Path("out")).points.size(), 3u);
        // The log does not go back with the set: the older run's "Record Count: 3" gives way to
        // the failed run's own.
        EXPECT_EQ(ReadLog(Path("out.LOG")), "Record Count: -1\n");
    }
}

TEST_F(AllOrNothingTest, FoldersAtTheReplacedNamesAreRefusedBeforeAnythingIsMade) {
    const std::string input = Write("in.txt", Table(3, "a"));
    const std::pair<const char*, const char*> cases[] = {
        {"out.shx", "Could not create SHP File.\n"},
        {"out.cpg", "Could not create DBF File."},
        {"out.LOG", "Could not create LOG File."},
        {"out.prj", "Could not create PRJ File."},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::create_directory(Path(name));
        messages.clear();
        // The .prj text is given in every round, since out.prj is among the names the run uses
        // only when there is one to write.
        EXPECT_EQ(Convert(input, nullptr, "PROJCS[\"z\"]").outcome, RunOutcome::Refused);
        // A message that ends in a line break names the folder on the next.
        const std::string text = std::string(message).ends_with('\n')
                                     ? std::string(message) + Path(name)
                                     : std::string(message);
        EXPECT_EQ(messages, std::vector<std::string>{text});
        EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", name}));
        // Removes a folder only while it is empty and throws otherwise, so a file made inside it
        // would fail the test as well.
        std::filesystem::remove(Path(name));
    }
}

TEST_F(AllOrNothingTest, TemporaryNamesAreHiddenAndNeverASetsAndGoWithTheRun) {
    const std::string input = Write("in.txt", Table(50, "a"));
    std::set<std::string> during;
    FileOps ops;
    ops.namedTemporaries = true;
    ops.allow = [&](FileOp op, const std::string& path) {
        if (op == FileOp::Publish && path == Path("out.dbf")) {
            // The table's name is the first to be taken, so at this moment the six files are all
            // made and all still under their temporary names.
            during = Temporaries();
        }
        return true;
    };
    ASSERT_EQ(Convert(input, &ops, "PROJCS[\"x\"]").outcome, RunOutcome::Completed);
    EXPECT_EQ(during.size(), 6u); // .shp .shx .dbf .cpg .prj .LOG
    for (const std::string& name : during) {
        EXPECT_EQ(Listing().count(name), 0u) << name << " outlived the run";
        for (const std::string& extension : kSetExtensions) {
            // A temporary name that ended in .shp or .dbf could be taken for a set by a program
            // that lists the folder during the run.
            EXPECT_FALSE(name.ends_with(extension)) << name;
        }
    }
    EXPECT_TRUE(Temporaries().empty());

    // A refused run's temporaries go too.
    FieldList tooMany;
    // A field list the run refuses. The output goes to other.shp because the set just made at
    // out.shp would be a reason to refuse in itself.
    for (int i = 0; i < 300; ++i) {
        tooMany.push_back({"C" + std::to_string(i), true, false, false, FieldKind::String});
    }
    RunOptions options;
    options.fileOps = &ops;
    EXPECT_EQ(
        RunConversion(
            {.output = Path("other.shp"), .input = input, .fields = tooMany, .options = options},
            Recorder())
            .outcome,
        RunOutcome::Refused);
    EXPECT_TRUE(Temporaries().empty());
}

// The input changes while the run reads it.
struct ChangeCase {
    const char* label;
    std::function<void(AllOrNothingTest&, const std::string& input)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.label;
}

class ChangedInputTest : public AllOrNothingTest,
                         public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedInputTest, FailsTheRun) {
    const ChangeCase& c = GetParam();
    // Comes to 1,417,796 bytes: 16 for the header, 14 for the fixed part of each row, and 577,780
    // digits for the two coordinates.
    const std::string input = Write("in.txt", Table(60000, "abcdefghij")); // several reads
    int reads = 0;
    FileOps ops;
    ops.allow = [&](FileOp op, const std::string& path) {
        // Counts only reads of the input. The change is made as the second read is about to start,
        // with part of the old table already taken in, and just once, since later reads count past
        // 2.
        if (op == FileOp::Read && path == input && ++reads == 2) {
            c.change(*this, input);
        }
        return true;
    };
    const RunResult result = Convert(input, &ops);
    // GTEST_SKIP inside a change returns from that lambda alone, so the test body has to ask and
    // stop by itself.
    if (IsSkipped()) {
        return;
    }
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    EXPECT_EQ(messages, std::vector<std::string>{"Could not read TXT file."});
    std::set<std::string> left = Listing();
    left.erase("in.txt");
    // Erasing a name that is not there does nothing, so this serves the cases that never make
    // other.txt and the one that renames it away.
    left.erase("other.txt");
    EXPECT_EQ(left, std::set<std::string>{"out.LOG"});
    EXPECT_EQ(ReadLog(Path("out.LOG")), "Record Count: -1\n");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedInputTest,
    ::testing::Values(
        ChangeCase{"truncated",
                   [](AllOrNothingTest&, const std::string& input) {
                       std::filesystem::resize_file(input, 1000);
                   }},
        ChangeCase{"cut by one byte",
                   [](AllOrNothingTest&, const std::string& input) {
                       // The byte cut is the last line break. Every row still reads the same, so
                       // the run has to notice the size and not a broken row.
                       std::filesystem::resize_file(input, std::filesystem::file_size(input) - 1);
                   }},
        ChangeCase{"replaced by another table",
                   [](AllOrNothingTest& t, const std::string& input) {
                       // The names are as long as the first table's, so both files have the same
                       // size and the same coordinates, and size alone would not tell them apart.
                       const std::string other = t.Write("other.txt", Table(60000, "jihgfedcba"));
                       if (!RenameOver(other, input)) {
                           // The test is skipped only where Unsupported gives a reason; elsewhere
                           // a failed rename is a failure of the test.
                           ASSERT_NE(Unsupported("RenameOver"), "") << "cannot rename";
                           GTEST_SKIP() << Unsupported("RenameOver");
                       }
                   }},
        ChangeCase{"written in place",
                   [](AllOrNothingTest&, const std::string& input) {
                       // "r+b" opens for writing without cutting the file, so ten bytes change
                       // near the first third and the size stays.
                       FILE* file = std::fopen(input.c_str(), "r+b");
                       ASSERT_NE(file, nullptr);
                       std::fseek(file, 500000, SEEK_SET);
                       std::fputs("zzzzzzzzzz", file);
                       std::fclose(file);
                       // The clock may not have moved on; say it has.
                       std::filesystem::last_write_time(
                           input, std::filesystem::last_write_time(input) + std::chrono::hours(1));
                   }},
        ChangeCase{"rewritten to the same size within the same second",
                   [](AllOrNothingTest&, const std::string& input) {
                       const auto before = std::filesystem::last_write_time(input);
                       FILE* file = std::fopen(input.c_str(), "r+b");
                       ASSERT_NE(file, nullptr);
                       std::fseek(file, 500000, SEEK_SET);
                       std::fputs("zzzzzzzzzz", file);
                       std::fclose(file);
                       // Modified a quarter of a second from when it was
                       // read, in the same second.
                       const auto second = std::chrono::floor<std::chrono::seconds>(before);
                       // The part of a second decides the direction. A file modified at 12.30 s is
                       // set to 12.55, one at 12.70 to 12.45: both stay within second 12, so a
                       // comparison of whole seconds would find no change, and the size is the
                       // same too.
                       const auto within = before - second;
                       std::filesystem::last_write_time(
                           input, within < std::chrono::milliseconds(500)
                                      ? before + std::chrono::milliseconds(250)
                                      : before - std::chrono::milliseconds(250));
                   }}));

TEST_F(AllOrNothingTest, ATableChangedSinceItsHeaderWasReadIsRefused) {
    const std::string input = Write("in.txt", Table(3, "a"));
    FieldList fields;
    TableInfo info;
    ASSERT_TRUE(LoadFieldsFromHeader(input, fields, Recorder(), &info));
    Write("in.txt", Table(4, "b")); // another size
    RunOptions options;
    // Points at `info` instead of holding a copy, so `info` must outlive the runs, and loading the
    // header again below renews what this option compares with.
    options.expectedInput = &info.identity;
    const RunResult result = RunConversion(
        {.output = Path("out.shp"), .input = input, .fields = Fields(), .options = options},
        Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{"Could not read TXT file."});
    // Refused before any output is made, so there is no log either, unlike a change noticed while
    // the rows are read.
    EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});

    // The same table, unchanged, converts.
    messages.clear();
    // Reads the identity of the table as it now is, with four rows; `options` is used again as it
    // stands because it points at the same `info`.
    ASSERT_TRUE(LoadFieldsFromHeader(input, fields, Recorder(), &info));
    EXPECT_EQ(
        RunConversion(
            {.output = Path("out.shp"), .input = input, .fields = Fields(), .options = options},
            Recorder())
            .outcome,
        RunOutcome::Completed);
}

TEST_F(AllOrNothingTest, AStoppedRunPublishesItsSetAndItsLog) {
    const std::string input = Write("in.txt", Table(4, "a") + "b\t1\n" + Table(2, "c"));
    const RunResult result = Convert(input);
    EXPECT_EQ(result.outcome, RunOutcome::Stopped);
    EXPECT_EQ(result.line, 6);
    // A stopped run differs from a failed one in keeping what came before the bad row: four points
    // are published, though the log gives the count as -1.
    EXPECT_EQ(ReadShapeSet(Path("out")).points.size(), 4u);
    EXPECT_EQ(ReadLog(Path("out.LOG")), "Erorr Line: b\t1\nRecord Count: -1\n");
}

} // namespace
} // namespace varnoke::test
