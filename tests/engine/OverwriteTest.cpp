// A run that replaces an existing set: only once it has a set to publish,
// the old files out of the way before its own take their names, and the old
// set back as it was wherever the run does not publish.
#include <varnoke/engine.h>
#include <varnoke/fileops.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "PointTable.h"
#include "ShapeSet.h"
#include "System.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

const char kPrj[] = "GEOGCS[\"old\"]";

struct OverwriteCase {
    const char* name;
    bool oldPrj;
    std::string table;
    std::string prj;         // of the new run
    std::string failPublish; // the name whose publishing fails, if any
    bool cancel;             // the run is cancelled
    bool noFields;           // the run is refused for its fields
    RunOutcome outcome;
    std::vector<std::string> shown; // the messages
    bool replaced;                  // the new set stands; else the old one
};

void PrintTo(const OverwriteCase& c, std::ostream* os) {
    *os << c.name;
}

const OverwriteCase kCases[] = {
    {"ReplacesASetWithAPrj",
     true,
     Table(3, "new"),
     "",
     "",
     false,
     false,
     RunOutcome::Completed,
     {},
     true},
    {"ReplacesASetWithoutAPrj",
     false,
     Table(3, "new"),
     "GEOGCS[\"new\"]",
     "",
     false,
     false,
     RunOutcome::Completed,
     {},
     true},
    {"AStoppedRunReplacesIt",
     true,
     Table(3, "new") + "short\n",
     "",
     "",
     false,
     false,
     RunOutcome::Stopped,
     {},
     true},
    {"ARefusedRunLeavesIt",
     true,
     Table(3, "new"),
     "",
     "",
     false,
     true,
     RunOutcome::Refused,
     {msg::kNoAttributeField},
     false},
    {"ACancelledRunLeavesIt",
     true,
     Table(3, "new"),
     "",
     "",
     true,
     false,
     RunOutcome::Cancelled,
     {msg::kCancelled},
     false},
    {"AFailedTableNamePutsItBack",
     true,
     Table(3, "new"),
     "",
     "out.dbf",
     false,
     false,
     RunOutcome::Failed,
     {msg::kCannotWrite},
     false},
    {"AFailedGeometryNamePutsItBack",
     true,
     Table(3, "new"),
     "GEOGCS[\"new\"]",
     "out.shp",
     false,
     false,
     RunOutcome::Failed,
     {msg::kCannotWrite},
     false},
    {"AFailedLogNamePutsItBack",
     false,
     Table(3, "new"),
     "",
     "out.LOG",
     false,
     false,
     RunOutcome::Failed,
     {msg::kCannotWrite},
     false},
};

class OverwriteTest : public TempDirTest, public ::testing::WithParamInterface<OverwriteCase> {
protected:
    // The set's files and their bytes, the log aside.
    std::map<std::string, std::string> SetFiles() const {
        std::map<std::string, std::string> files;
        for (const std::string& name : Listing()) {
            if (name.starts_with("out.") && name != "out.LOG") {
                files[name] = Read(Path(name));
            }
        }
        return files;
    }
    std::set<std::string> Hidden() const {
        std::set<std::string> names;
        for (const std::string& name : Listing()) {
            if (name.starts_with(".")) {
                names.insert(name);
            }
        }
        return names;
    }
};

TEST_P(OverwriteTest, ReplacesOnlyWhatItPublishes) {
    const OverwriteCase& c = GetParam();
    RunOptions old;
    old.prj = c.oldPrj ? kPrj : "";
    ASSERT_EQ(RunConversion({.output = Path("out.shp"),
                             .input = Write("old.txt", Table(5, "old")),
                             .fields = Fields(),
                             .options = old},
                            {})
                  .outcome,
              RunOutcome::Completed);
    const std::map<std::string, std::string> before = SetFiles();

    FileOps ops;
    ops.allow = [&](FileOp op, const std::string& path) {
        return !(op == FileOp::Publish && !c.failPublish.empty() && path == Path(c.failPublish));
    };
    const std::atomic<bool> cancel{c.cancel};
    RunOptions options;
    options.overwrite = true;
    options.prj = c.prj;
    options.fileOps = &ops;
    options.cancel = &cancel;
    const RunResult result = RunConversion(
        {.output = Path("out.shp"),
         .input = Write("in.txt", c.table),
         .fields =
             c.noFields ? MakeFields({{"NAME", "-"}, {"EAST", "X"}, {"NORTH", "Y"}}) : Fields(),
         .options = options},
        Recorder());
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(messages, c.shown);
    EXPECT_TRUE(Hidden().empty());
    if (!c.replaced) {
        EXPECT_EQ(SetFiles(), before);
        return;
    }
    const ShapeSet set = ReadShapeSet(Path("out"));
    ASSERT_TRUE(set.opened);
    EXPECT_EQ(set.points.size(), 3U);
    ASSERT_EQ(set.records, 3);
    EXPECT_EQ(set.values[0][0], "new");
    std::set<std::string> names;
    for (const auto& [name, bytes] : SetFiles()) {
        names.insert(name);
    }
    std::set<std::string> expected = {"out.shp", "out.shx", "out.dbf", "out.cpg"};
    if (!c.prj.empty()) {
        expected.insert("out.prj");
        EXPECT_EQ(Read(Path("out.prj")), c.prj);
    }
    EXPECT_EQ(names, expected); // an old .prj went with its set
}

INSTANTIATE_TEST_SUITE_P(Runs, OverwriteTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that replaces out.shp's set with two new points.
class ReplacingRunTest : public TempDirTest {
protected:
    RunResult ReplaceWithTwoPoints() {
        RunOptions options;
        options.overwrite = true;
        return RunConversion({.output = Path("out.shp"),
                              .input = Write("in.txt", Table(2, "new")),
                              .fields = Fields(),
                              .options = options},
                             Recorder());
    }
};

TEST_F(ReplacingRunTest, OverwriteReplacesTheSetInEitherLetterCase) {
    for (const char* name : {"out.SHP", "out.DBF", "out.shx"}) {
        Write(name, "an old file");
    }
    const RunResult result = ReplaceWithTwoPoints();
    EXPECT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "out.shp", "out.shx", "out.dbf",
                                                "out.cpg", "out.LOG"}));
}

TEST_F(ReplacingRunTest, OverwriteLeavesATableWithoutItsGeometry) {
    // As another run leaves it while it publishes: the .shp comes last.
    Write("out.dbf", "a table being published");
    const RunResult result = ReplaceWithTwoPoints();
    EXPECT_EQ(result.outcome, RunOutcome::Refused);
    EXPECT_EQ(messages,
              std::vector<std::string>{std::string(msg::kShpExists) + "\n" + Path("out.dbf")});
    EXPECT_EQ(result.existingFile, Path("out.dbf"));
    EXPECT_EQ(Read(Path("out.dbf")), "a table being published");
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "out.dbf"}));
}

TEST_F(TempDirTest, WithoutOverwriteTheRefusalNamesTheFileFound) {
    Write("out.SHP", "an old set");
    const RunResult result = RunConversion({.output = Path("out.shp"),
                                            .input = Write("in.txt", Table(2, "new")),
                                            .fields = Fields(),
                                            .options = {}},
                                           Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Refused);
    EXPECT_EQ(result.existingFile, Path("out.SHP"));
}

// Two runs on one base with an old set, one replacing it: the first waits at
// one step of publishing while the second runs whole. One set results,
// whole, and nothing is left aside.
struct RaceCase {
    const char* name;
    bool firstReplaces;
    bool secondReplaces;
    const char* waitAt; // the name whose publishing the first waits at
    bool firstWins;
};

void PrintTo(const RaceCase& c, std::ostream* os) {
    *os << c.name;
}

class OverwriteRaceTest : public TempDirTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(OverwriteRaceTest, OneWholeSetResults) {
    const RaceCase& c = GetParam();
    // The old set the first run replaces; a plain first run comes to
    // publish only where none stands.
    if (c.firstReplaces) {
        ASSERT_EQ(RunConversion({.output = Path("out.shp"),
                                 .input = Write("old.txt", Table(5, "old")),
                                 .fields = Fields(),
                                 .options = {}},
                                {})
                      .outcome,
                  RunOutcome::Completed);
    }
    RunResult second;
    bool ran = false;
    FileOps ops;
    ops.allow = [&](FileOp op, const std::string& path) {
        if (op == FileOp::Publish && path == Path(c.waitAt) && !ran) {
            ran = true;
            RunOptions options;
            options.overwrite = c.secondReplaces;
            second = RunConversion({.output = Path("out.shp"),
                                    .input = Write("second.txt", Table(7, "second")),
                                    .fields = Fields(),
                                    .options = options},
                                   {});
        }
        return true;
    };
    RunOptions options;
    options.overwrite = c.firstReplaces;
    options.fileOps = &ops;
    const RunResult first = RunConversion({.output = Path("out.shp"),
                                           .input = Write("first.txt", Table(3, "first")),
                                           .fields = Fields(),
                                           .options = options},
                                          Recorder());
    ASSERT_TRUE(ran);
    EXPECT_EQ(first.outcome, c.firstWins ? RunOutcome::Completed : RunOutcome::Refused);
    EXPECT_EQ(second.outcome, c.firstWins ? RunOutcome::Refused : RunOutcome::Completed);
    const ShapeSet set = ReadShapeSet(Path("out"));
    ASSERT_TRUE(set.opened);
    const std::size_t points = c.firstWins ? 3 : 7;
    EXPECT_EQ(set.points.size(), points);
    ASSERT_EQ(set.records, static_cast<int>(points));
    for (const auto& row : set.values) {
        EXPECT_EQ(row[0], c.firstWins ? "first" : "second");
    }
    EXPECT_EQ(Read(Path("out.shx")).size(), 100u + 8u * points);
    std::set<std::string> left;
    for (const std::string& name : Listing()) {
        if (!name.ends_with(".txt")) {
            left.insert(name);
        }
    }
    EXPECT_EQ(left, (std::set<std::string>{"out.shp", "out.shx", "out.dbf", "out.cpg", "out.LOG"}));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OverwriteRaceTest,
    ::testing::Values(
        // The old set is aside; a plain run finds the names free and wins.
        RaceCase{"PlainRunNamesItsSetFirst", true, false, "out.dbf", false},
        // The first holds the table's name: the second does not replace a
        // set that is being published.
        RaceCase{"ATableBeingPublishedIsNotReplaced", false, true, "out.shp", true},
        RaceCase{"ATableBeingPublishedIsNotReplacedByItsIndex", false, true, "out.shx", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two runs replacing the set of one base take turns: while the first has
// published its set and not yet its log (which then fails, so that it puts
// the old set back), the second, on another thread, waits to set anything
// aside. Without turns the second sets aside the first's new set, and the
// first puts the old set back over the names or cannot put it back at all.
TEST_F(TempDirTest, TwoReplacingRunsTakeTurns) {
    ASSERT_EQ(RunConversion({.output = Path("out.shp"),
                             .input = Write("old.txt", Table(5, "old")),
                             .fields = Fields(),
                             .options = {}},
                            {})
                  .outcome,
              RunOutcome::Completed);
    RunOptions replacing;
    replacing.overwrite = true;
    RunResult second;
    std::thread other;
    FileOps ops;
    ops.allow = [&](FileOp op, const std::string& path) {
        if (op != FileOp::Publish || path != Path("out.LOG") || other.joinable()) {
            return true; // the failed run's own log is published as usual
        }
        other = std::thread([&] {
            second = RunConversion({.output = Path("out.shp"),
                                    .input = Write("second.txt", Table(7, "second")),
                                    .fields = Fields(),
                                    .options = replacing},
                                   {});
        });
        // Time enough for the second run to replace the set, had it not to
        // wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return false;
    };
    RunOptions options = replacing;
    options.fileOps = &ops;
    const RunResult first = RunConversion({.output = Path("out.shp"),
                                           .input = Write("first.txt", Table(3, "first")),
                                           .fields = Fields(),
                                           .options = options},
                                          Recorder());
    ASSERT_TRUE(other.joinable());
    other.join();
    EXPECT_EQ(first.outcome, RunOutcome::Failed);
    EXPECT_EQ(messages, std::vector<std::string>{msg::kCannotWrite});
    EXPECT_EQ(second.outcome, RunOutcome::Completed);
    const ShapeSet set = ReadShapeSet(Path("out"));
    ASSERT_TRUE(set.opened);
    EXPECT_EQ(set.points.size(), 7u);
    ASSERT_EQ(set.records, 7);
    for (const auto& row : set.values) {
        EXPECT_EQ(row[0], "second");
    }
    EXPECT_EQ(Listing(), (std::set<std::string>{"old.txt", "first.txt", "second.txt", "out.shp",
                                                "out.shx", "out.dbf", "out.cpg", "out.LOG"}));
}

// A replacing run whose input has one of the names of the set it replaces:
// setting that set aside would take the user's table with it. Refused as
// the run without --overwrite refuses it, and the table stays as it was.
struct InputIsOutputCase {
    const char* name;
    const char* table;  // where the table is written
    const char* input;  // the input path the run is given: the table or a link to it
    const char* output; // the output path the run is given
};

void PrintTo(const InputIsOutputCase& c, std::ostream* os) {
    *os << c.name;
}

class InputIsOutputTest : public TempDirTest,
                          public ::testing::WithParamInterface<InputIsOutputCase> {};

TEST_P(InputIsOutputTest, ARunThatReplacesTheSetRefusesAndKeepsTheTable) {
    const InputIsOutputCase& c = GetParam();
    const std::string table = Table(3, "mine");
    Write(c.table, table);
    if (std::string_view(c.input) != c.table && !MakeSymlink(Path(c.table), Path(c.input))) {
        GTEST_SKIP() << Unsupported("MakeSymlink");
    }
    const std::set<std::string> before = Listing();
    RunOptions options;
    options.overwrite = true;
    const RunResult result = RunConversion(
        {.output = Path(c.output), .input = Path(c.input), .fields = Fields(), .options = options},
        Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{msg::kInputIsOutput});
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(Read(Path(c.table)), table);
}

INSTANTIATE_TEST_SUITE_P(
    Names, InputIsOutputTest,
    ::testing::Values(InputIsOutputCase{"TheGeometry", "out.shp", "out.shp", "out.shp"},
                      InputIsOutputCase{"TheTable", "out.dbf", "out.dbf", "out.shp"},
                      InputIsOutputCase{"TheGeometryInCapitals", "out.SHP", "out.SHP", "out"},
                      InputIsOutputCase{"TheTableInCapitals", "out.DBF", "out.DBF", "out.shp"},
                      InputIsOutputCase{"TheTableThroughALink", "out.dbf", "in.txt", "out.shp"},
                      InputIsOutputCase{"TheIndex", "out.shx", "out.shx", "out.shp"},
                      InputIsOutputCase{"TheLog", "out.LOG", "out.LOG", "out.shp"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varnoke::test
