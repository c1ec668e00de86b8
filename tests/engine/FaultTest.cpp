// Runs whose output files fail under them: every failure must reach the run,
// which then reports it and leaves no incomplete shapefile set behind.
#include <varnoke/engine.h>
#include <varnoke/fileops.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>

#include "Cpus.h"
#include "ShapeSet.h"
#include "System.h"
#include "TempDir.h"
#include "files/SysFolder.h"

namespace varnoke::test {
namespace {

// The first line names the columns, and row i derives its cells from i, so a row can be told from
// its contents: row 27 is nameBytes times the letter b (27 % 26 = 1), then 27.5, -27 and 81. The
// two arguments together set how much output a run makes.
std::string Table(int lines, int nameBytes = 20) {
    std::string table = "NAME\tEAST\tNORTH\tDEPTH\n";
    for (int i = 0; i < lines; ++i) {
        table += std::string(static_cast<std::size_t>(nameBytes), static_cast<char>('a' + i % 26)) +
                 "\t" + std::to_string(i) + ".5\t-" + std::to_string(i) + "\t" +
                 std::to_string(i * 3) + "\n";
    }
    return table;
}

FieldList Fields() {
    return MakeFields({{"NAME", "S"}, {"EAST", "X"}, {"NORTH", "Y"}, {"DEPTH", "F"}});
}

// Anything not ending in in.txt counts as output, the log and temporary names included. A test
// that gives its input another name would have that input's operations counted and failed as
// output.
bool IsOutput(const std::string& path) {
    return !path.ends_with("in.txt");
}

const char* Name(FileOp op) {
    switch (op) {
    case FileOp::Open:
        return "open";
    case FileOp::Read:
        return "read";
    case FileOp::Write:
        return "write";
    case FileOp::Seek:
        return "seek";
    case FileOp::Flush:
        return "flush";
    case FileOp::Close:
        return "close";
    case FileOp::Create:
        return "create";
    case FileOp::Publish:
        return "publish";
    case FileOp::Sync:
        return "sync";
    case FileOp::SyncFolder:
        return "sync folder";
    }
    return "?";
}

class FailingFileTest : public TempDirTest {
public:
    // What is left after a failed run must be a refusal the user is told of,
    // which leaves nothing, or a failure, which leaves only a log that ends
    // in -1; never a shapefile set or a temporary file.
    // A flush to the disk that fails names, on the message's second line,
    // the file or folder it failed on (`named`).
    void ExpectCleanFailure(const RunResult& result, const std::string& base,
                            const std::string& trace, const std::string& named = {}) {
        ASSERT_EQ(messages.size(), 1u) << trace;
        // The message, without the file it may name on a line of its own.
        const std::size_t lineEnd = messages[0].find('\n');
        const std::string text = messages[0].substr(0, lineEnd);
        const std::string second =
            lineEnd == std::string::npos ? std::string() : messages[0].substr(lineEnd + 1);
        if (!named.empty()) {
            EXPECT_EQ(second, named) << trace;
        }
        EXPECT_EQ(result.outcome, text == "Could not write output files." ? RunOutcome::Failed
                                                                          : RunOutcome::Refused)
            << trace << ": " << text;
        EXPECT_TRUE(text == "Could not write output files." ||
                    text == "Could not create SHP File." || text == "Could not create DBF File." ||
                    text == "Could not create LOG File.")
            << trace << ": " << text;
        for (const char* extension : {".shp", ".shx", ".dbf", ".cpg"}) {
            EXPECT_FALSE(Exists(base + extension)) << trace << ": " << extension;
        }
        if (Exists(base + ".LOG")) {
            EXPECT_EQ(text, "Could not write output files.") << trace;
            EXPECT_EQ(ReadLog(base + ".LOG"), "Record Count: -1\n") << trace;
        }
        for (const std::string& name : Listing()) {
            EXPECT_FALSE(name.starts_with(".")) << trace << ": " << name << " left behind";
        }
    }
};

TEST_F(FailingFileTest, EveryFailedFileOperationFailsTheRunCleanly) {
    const std::string input = Write("in.txt", Table(3000, 200)); // beyond one buffer of output
    std::map<FileOp, int> counts;
    FileOps counting;
    counting.allow = [&](FileOp op, const std::string& path) {
        if (IsOutput(path)) {
            ++counts[op];
        }
        return true;
    };
    RunOptions options;
    options.fileOps = &counting;
    ASSERT_EQ(
        RunConversion(
            {.output = Path("full.shp"), .input = input, .fields = Fields(), .options = options},
            Recorder())
            .outcome,
        RunOutcome::Completed);
    ASSERT_TRUE(messages.empty());

    int run = 0;
    for (FileOp op : {FileOp::Write, FileOp::Seek, FileOp::Flush, FileOp::Close, FileOp::Create,
                      FileOp::Publish, FileOp::Sync, FileOp::SyncFolder}) {
        const int total = counts[op];
        if (op == FileOp::SyncFolder && !sys::Folder::kSyncsNames) {
            EXPECT_EQ(total, 0) << "Windows has no flush of a folder's names to ask for";
            continue;
        }
        EXPECT_GT(total, 0) << Name(op);
        // Every one of the first and last operations, and a sample between.
        for (int n = 1; n <= total; n += (n < 40 || n > total - 40) ? 1 : total / 25) {
            const std::string base = Path("r" + std::to_string(run++));
            int seen = 0;
            std::string refused;
            FileOps failing;
            failing.allow = [&](FileOp o, const std::string& path) {
                if (o == op && IsOutput(path) && ++seen == n) {
                    refused = path;
                    return false;
                }
                return true;
            };
            options.fileOps = &failing;
            messages.clear();
            const RunResult result = RunConversion(
                {.output = base + ".shp", .input = input, .fields = Fields(), .options = options},
                Recorder());
            const bool names = op == FileOp::Sync || op == FileOp::SyncFolder;
            ExpectCleanFailure(result, base, std::string(Name(op)) + " " + std::to_string(n),
                               names ? refused : std::string());
        }
    }
}

// A read of the input that goes wrong: refused before it is made, or failed
// by the system itself once made; the first read (the table's start) or one
// in the middle.
struct ReadErrorCase {
    const char* name;
    // True makes the fail hook report the error, false makes the allow hook turn the read down
    // before it is made.
    bool inTheCall;
    int read;
};

void PrintTo(const ReadErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadErrorTest : public FailingFileTest,
                      public ::testing::WithParamInterface<ReadErrorCase> {};

TEST_P(ReadErrorTest, FailsTheRun) {
    const ReadErrorCase& c = GetParam();
    const std::string input = Write("in.txt", Table(20000, 150)); // several read blocks
    int reads = 0;
    // One predicate serves both hooks, which use its result in opposite ways: fail returns true to
    // make the operation fail, allow returns true to let it pass, hence the negation. It counts
    // reads of the input alone, starting at 1, so c.read = 3 hits the third.
    const auto nth = [&](FileOp op, const std::string& path) {
        return op == FileOp::Read && !IsOutput(path) && ++reads == c.read;
    };
    FileOps ops;
    if (c.inTheCall) {
        ops.fail = nth;
    } else {
        ops.allow = [&](FileOp op, const std::string& path) { return !nth(op, path); };
    }
    RunOptions options;
    options.fileOps = &ops;
    const RunResult result = RunConversion(
        {.output = Path("out.shp"), .input = input, .fields = Fields(), .options = options},
        Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    EXPECT_EQ(messages, std::vector<std::string>{"Could not read TXT file."});
    for (const char* extension : {".shp", ".shx", ".dbf", ".cpg"}) {
        EXPECT_FALSE(Exists(Path(std::string("out") + extension))) << extension;
    }
    EXPECT_EQ(ReadLog(Path("out.LOG")), "Record Count: -1\n");
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadErrorTest,
                         ::testing::Values(ReadErrorCase{"refused_start", false, 1},
                                           ReadErrorCase{"refused_middle", false, 3},
                                           ReadErrorCase{"failed_start", true, 1},
                                           ReadErrorCase{"failed_middle", true, 3}),
                         [](const ::testing::TestParamInfo<ReadErrorCase>& info) {
                             // GoogleTest appends this to the test's name, so it must be unique
                             // and hold just letters, digits and underscores.
                             return info.param.name;
                         });

// The write that fails is made by the I/O thread on many CPUs, and by the
// parser or the writer on two.
class FullDiskTest : public FailingFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(FullDiskTest, FailsTheRunAndLeavesRoomForTheNextTry) {
    const std::string disk = Path("disk");
    ASSERT_TRUE(std::filesystem::create_directory(disk));
    const SmallDisk mount(disk);
    // A reason from Unsupported comes first; a mount that fails for another cause reports its own
    // error in the skip below.
    if (!mount.Mounted() && !Unsupported("SmallDisk").empty()) {
        GTEST_SKIP() << Unsupported("SmallDisk");
    }
    if (!mount.Mounted()) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << mount.Error()
                     << "); needs root or CAP_SYS_ADMIN";
    }
    const std::string input = Write("in.txt", Table(4000, 200)); // about 1.9 MB of output
    RunResult result;
    // Assigns through the reference capture, so the same lambda serves a direct call and OnCpus;
    // parameter 0 means no limit on the CPUs.
    const auto run = [&] {
        result = RunConversion(
            {.output = disk + "/out.shp", .input = input, .fields = Fields(), .options = {}},
            Recorder());
    };
    if (GetParam() == 0) {
        run();
    } else {
        OnCpus(GetParam(), run);
    }
    ExpectCleanFailure(result, disk + "/out", "full disk");
    // ExpectCleanFailure would also accept a refusal at creation; here the disk must fill up
    // during the writing.
    EXPECT_EQ(messages, std::vector<std::string>{"Could not write output files."});

    // The space is free again, and a smaller table now fits.
    messages.clear();
    const std::string small = Write("small.txt", Table(10));
    const RunResult retry = RunConversion(
        {.output = disk + "/out.shp", .input = small, .fields = Fields(), .options = {}},
        Recorder());
    EXPECT_EQ(retry.outcome, RunOutcome::Completed);
    EXPECT_TRUE(messages.empty());
    // One point per row of the small table shows that the set is complete, at the very path where
    // the first run failed.
    EXPECT_EQ(ReadShapeSet(disk + "/out").points.size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Cpus, FullDiskTest, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("all")
                                                    : std::to_string(info.param);
                         });

} // namespace
} // namespace varnoke::test
