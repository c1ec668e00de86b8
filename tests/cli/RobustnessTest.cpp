// varnoke-convert under what shared folders and limits do to it: two runs
// on one output, kills at any moment, file-size, memory and descriptor
// limits. Whatever happens, the folder holds the whole set or none of it,
// and the next try is never blocked. The signals that cancel a run, and the
// broken pipe that does not, are tested in process (ConvertRunTest.cpp),
// where they come at a moment the test chooses.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ConvertProcess.h"
#include "ShapeSet.h"

namespace varnoke::test {
namespace {

const std::set<std::string> kSetNames = {"out.shp", "out.shx", "out.dbf", "out.cpg"};

std::string Table(int lines, const std::string& name) {
    std::string table = "NAME\tEAST\tNORTH\n";
    table.reserve(table.size() + static_cast<std::size_t>(lines) * (name.size() + 16));
    for (int i = 0; i < lines; ++i) {
        table += name + "\t" + std::to_string(i % 1000) + ".5\t-7\n";
    }
    return table;
}

const std::vector<std::string> kArgs = {"-x", "EAST", "-y", "NORTH"};

std::vector<std::string> Args(const std::string& input, const std::string& output) {
    std::vector<std::string> args = kArgs;
    args.push_back(input);
    args.push_back(output);
    return args;
}

class RobustnessTest : public ConvertTest {
protected:
    // The names of the set's files in the work folder.
    std::set<std::string> SetFiles() const {
        std::set<std::string> found;
        for (const std::string& name : Listing()) {
            if (kSetNames.count(name) != 0) {
                found.insert(name);
            }
        }
        return found;
    }

    // The points of out.shp when the whole set is there and agrees with
    // itself and with its log; -1 otherwise.
    long WholeSetPoints() const {
        if (SetFiles() != kSetNames) {
            return -1;
        }
        const ShapeSet set = ReadShapeSet(Path("out"), kCountsOnly);
        if (RecordCountsAgree(set) &&
            ReadFile(Path("out.LOG")) == LogLine("Record Count: " + std::to_string(set.shapes))) {
            return set.shapes;
        }
        return -1;
    }

    void RemoveOutputs() const {
        for (const std::string& name : Listing()) {
            if (name.starts_with("out.")) {
                std::filesystem::remove(Path(name));
            }
        }
    }

    static bool UnderSanitizer() {
#ifdef VARNOKE_SANITIZED
        return true;
#else
        return false;
#endif
    }
};

TEST_F(RobustnessTest, OfTwoRunsOnOneOutputExactlyOneWritesTheSet) {
    Write("a.txt", Table(40000, "alpha"));
    Write("b.txt", Table(30000, "beta"));
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Child a = Start(Args("a.txt", "out.shp"));
        const Child b = Start(Args("b.txt", "out.shp"));
        const ProcessResult ra = Finish(a);
        const ProcessResult rb = Finish(b);
        ASSERT_TRUE((ra.status == 0) != (rb.status == 0)) << ra.err << " / " << rb.err;
        const ProcessResult& loser = ra.status == 0 ? rb : ra;
        EXPECT_EQ(loser.status, 1);
        // The refusal, and which of the set's names it found taken.
        const auto refusal = [](const std::string& name) {
            return "Shp file is already exist.\n" + name + "\nvarnoke-convert: " + name +
                   " exists; --overwrite replaces the set\n";
        };
        const ProcessResult& winner = ra.status == 0 ? ra : rb;
        EXPECT_TRUE(loser.err == refusal("out.shp") || loser.err == refusal("out.dbf"))
            << "the refused run said [" << loser.err << "] and wrote [" << loser.out
            << "] on standard output; the run that wrote the set said [" << winner.err << "]";
        const long points = WholeSetPoints();
        EXPECT_EQ(points, ra.status == 0 ? 40000 : 30000);
        // Every record from the one table.
        const ShapeSet set = ReadShapeSet(Path("out"), {.points = false});
        ASSERT_TRUE(set.opened);
        const std::string expected = ra.status == 0 ? "alpha" : "beta";
        for (std::size_t r = 0; r < set.values.size(); r += 997) {
            EXPECT_EQ(set.values[r][0], expected) << "record " << r;
        }
        EXPECT_EQ(Listing(), (std::set<std::string>{"a.txt", "b.txt", "out.shp", "out.shx",
                                                    "out.dbf", "out.cpg", "out.LOG"}));
        RemoveOutputs();
    }
}

TEST_F(RobustnessTest, OfTwoRunsThatReplaceTheSetOneWholeSetResults) {
    Write("a.txt", Table(40000, "alpha"));
    Write("b.txt", Table(30000, "beta"));
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> aArgs = Args("a.txt", "out.shp");
        std::vector<std::string> bArgs = Args("b.txt", "out.shp");
        aArgs.insert(aArgs.begin(), "--overwrite");
        bArgs.insert(bArgs.begin(), "--overwrite");
        // The set of the round before, replaced.
        const Child a = Start(aArgs);
        const Child b = Start(bArgs);
        const ProcessResult ra = Finish(a);
        const ProcessResult rb = Finish(b);
        ASSERT_TRUE(ra.status == 0 || rb.status == 0) << ra.err << " / " << rb.err;
        for (const ProcessResult* run : {&ra, &rb}) {
            EXPECT_TRUE(run->status == 0 || run->status == 1) << run->err;
        }
        const long points = WholeSetPoints();
        ASSERT_TRUE(points == 40000 || points == 30000) << points;
        EXPECT_EQ((points == 40000 ? ra : rb).status, 0);
        const ShapeSet set = ReadShapeSet(Path("out"), {.points = false});
        ASSERT_TRUE(set.opened);
        const std::string expected = points == 40000 ? "alpha" : "beta";
        for (std::size_t r = 0; r < set.values.size(); r += 997) {
            EXPECT_EQ(set.values[r][0], expected) << "record " << r;
        }
        // Nothing set aside is left behind.
        EXPECT_EQ(Listing(), (std::set<std::string>{"a.txt", "b.txt", "out.shp", "out.shx",
                                                    "out.dbf", "out.cpg", "out.LOG"}));
    }
}

TEST_F(RobustnessTest, AKilledRunLeavesNothingThatLooksLikeASet) {
    Write("big.txt", Table(400000, "gamma"));
    std::mt19937 random(20261222);
    for (int kill = 0; kill < 12; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const Child child = Start(Args("big.txt", "out.shp"));
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 120));
        Kill(child);
        int signal = 0;
        const ProcessResult result = Finish(child, &signal);
        if (signal == 0) {
            EXPECT_EQ(result.status, 0); // it finished before the kill
        }
        const std::set<std::string> left = ListingOnceSettled();
        // Where the .shp is there, the whole set is, and never a temporary
        // file. The .shp is named last and the log after it: a kill in the
        // moment between two names may leave part of a set without its
        // .shp, or a whole set still without its log.
        if (SetFiles().count("out.shp") != 0) {
            EXPECT_EQ(SetFiles(), kSetNames);
            const ShapeSet set = ReadShapeSet(Path("out"), kCountsOnly);
            EXPECT_TRUE(RecordCountsAgree(set));
            EXPECT_EQ(set.shapes, 400000);
            const std::string log = ReadFile(Path("out.LOG"));
            EXPECT_TRUE(log.empty() || log == LogLine("Record Count: 400000")) << log;
        }
        // No temporary is left. On Windows a file is made and then marked
        // for deletion, and unmarked before it is renamed: a kill between
        // the two calls leaves that one file under its hidden name (Wine,
        // slower between calls, shows it often enough to be seen here).
        std::vector<std::string> hidden;
        for (const std::string& name : left) {
            if (name.starts_with(".")) {
                hidden.push_back(name);
            }
        }
        if (ConvertsOnWindows()) {
            EXPECT_LE(hidden.size(), 1U) << testing::PrintToString(hidden);
        } else {
            EXPECT_TRUE(hidden.empty()) << testing::PrintToString(hidden);
        }
        for (const std::string& name : hidden) {
            std::filesystem::remove(Path(name));
        }
        // The retry is never blocked.
        RemoveOutputs();
        const ProcessResult retry = Run(Args("big.txt", "out.shp"));
        EXPECT_EQ(retry.status, 0) << retry.err;
        EXPECT_EQ(WholeSetPoints(), 400000);
        RemoveOutputs();
    }
}

// A file-size limit makes a write fail in the system itself: in the middle
// of a run, or only when the set is closed, for a table whose files fit in
// their write buffers until then.
struct SizeLimitCase {
    const char* name;
    int lines;
    unsigned long limit;
};

void PrintTo(const SizeLimitCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSizeLimitTest : public RobustnessTest,
                          public ::testing::WithParamInterface<SizeLimitCase> {};

TEST_P(FileSizeLimitTest, FailsTheRunLikeAFullDisk) {
    if (ConvertsOnWindows()) {
        GTEST_SKIP() << "Windows has no file-size limit (ulimit -f); under Wine the limit's "
                        "SIGXFSZ ends Wine's own process rather than failing a write";
    }
    const SizeLimitCase& c = GetParam();
    Write("big.txt", Table(c.lines, "zeta"));
    ChildLimits limits;
    limits.fileSize = c.limit;
    const ProcessResult run = Finish(Start(Args("big.txt", "out.shp"), limits));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Could not write output files.\n");
    EXPECT_EQ(Listing(), (std::set<std::string>{"big.txt", "out.LOG"}));
    EXPECT_EQ(ReadFile(Path("out.LOG")), LogLine("Record Count: -1"));
}

INSTANTIATE_TEST_SUITE_P(Limits, FileSizeLimitTest,
                         ::testing::Values(
                             // about 5.7 MB of table records against 1 MB
                             SizeLimitCase{"while_writing", 20000, 1ul << 20},
                             // 57 KB of records, all buffered until the close, against 16 KB
                             SizeLimitCase{"at_the_close", 200, 16ul << 10}),
                         [](const ::testing::TestParamInfo<SizeLimitCase>& info) {
                             return info.param.name;
                         });

TEST_F(RobustnessTest, RunningOutOfMemoryEndsTheRunCleanly) {
    if (UnderSanitizer()) {
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    }
    if (ConvertsOnWindows()) {
        GTEST_SKIP() << "Windows has no address-space limit (ulimit -v); under Wine the limit "
                        "keeps Wine itself from starting";
    }
    // A 64 MB line is more than the run can hold within 100 MB of address
    // space; a small table converts within the same limit.
    std::string table = "NAME\tEAST\tNORTH\n";
    table.append(64u << 20, 'w');
    table += "\t1\t2\n";
    Write("long.txt", table);
    Write("small.txt", Table(10, "eta"));
    ChildLimits limits;
    limits.addressSpace = 100u << 20;
    const ProcessResult run = Finish(Start(Args("long.txt", "out.shp"), limits));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Not enough memory to convert the table.\n");
    EXPECT_EQ(Listing(), (std::set<std::string>{"long.txt", "small.txt", "out.LOG"}));
    EXPECT_EQ(ReadFile(Path("out.LOG")), LogLine("Record Count: -1"));

    const ProcessResult retry = Finish(Start(Args("small.txt", "out.shp"), limits));
    EXPECT_EQ(retry.status, 0) << retry.err;
    EXPECT_EQ(WholeSetPoints(), 10);
}

// A quoted cell that never closes ends its record a MiB past its first
// line, so also the memory the record takes: a table of 160 MB with an open
// quote near its start stops at that line, and the run holds no more memory
// than it does for a table of that size whose quotes all close.
TEST_F(RobustnessTest, AnOpenQuoteInALargeTableTakesTheRunsUsualMemory) {
    if (UnderSanitizer()) {
        GTEST_SKIP() << "the sanitizers' shadow memory and quarantine are most of the memory seen";
    }
    if (ConvertsOnWindows()) {
        GTEST_SKIP() << "the memory seen is Wine's process's, not the program's";
    }
    // Written a line at a time: a child forked while the test held the
    // tables would count them as its own memory.
    const auto write = [this](const char* name, const std::string& head, const std::string& line,
                              const std::string& tail) {
        std::ofstream file(Path(name), std::ios::binary);
        file << head;
        for (std::size_t size = head.size(); size < (std::size_t{160} << 20); size += line.size()) {
            file << line;
        }
        file << tail;
    };
    const std::string cell(1010, 'x');
    write("open.txt", "NAME\tEAST\tNORTH\nA\t1\t2\nB\t3\t\"open\n", cell + "\n", "C\t5\t6\n");
    write("closed.txt", "NAME\tEAST\tNORTH\nA\t1\t2\n", "\"" + cell + "\"\t3\t4\n", "");
    const ProcessResult usual =
        Finish(Start({"--quotes", "-x", "EAST", "-y", "NORTH", "closed.txt", "closed.shp"}));
    ASSERT_EQ(usual.status, 0) << usual.err;
    const ProcessResult run =
        Finish(Start({"--quotes", "-x", "EAST", "-y", "NORTH", "open.txt", "out.shp"}));
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.err, "Conversion stopped at line 3. See the LOG file.\n"
                       "Line 3 opens a quoted cell that is never closed.\nout.LOG\n");
    EXPECT_EQ(ReadFile(Path("out.LOG")), LogText("Erorr Line: B\t3\t\"open\nRecord Count: -1\n"));
    // Far less than the table, whose 160 MB a record without the bound
    // would hold.
    EXPECT_LT(run.peakKib, usual.peakKib + (32L << 10))
        << "KiB, where the quotes close: " << usual.peakKib;
}

TEST_F(RobustnessTest, TooFewDescriptorsRefuseTheRunWithoutACrash) {
    if (UnderSanitizer()) {
        GTEST_SKIP() << "the sanitizers' own runtime needs descriptors that the limit takes away";
    }
    if (ConvertsOnWindows()) {
        GTEST_SKIP() << "Windows has no descriptor limit (ulimit -n); under Wine the limit "
                        "keeps Wine's launcher itself from starting";
    }
    Write("small.txt", Table(10, "theta"));
    for (unsigned long descriptors = 4; descriptors <= 9; ++descriptors) {
        SCOPED_TRACE(std::to_string(descriptors) + " descriptors");
        ChildLimits limits;
        limits.descriptors = descriptors;
        int signal = 0;
        const ProcessResult run = Finish(Start(Args("small.txt", "out.shp"), limits), &signal);
        EXPECT_EQ(signal, 0);
        if (run.status == 0) {
            EXPECT_EQ(WholeSetPoints(), 10);
            RemoveOutputs();
            continue;
        }
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(run.err == "TXT File is not found.\n" ||
                    run.err == "Could not create SHP File.\nout.shp\n" ||
                    run.err == "Could not create DBF File.\n" ||
                    run.err == "Could not create LOG File.\n")
            << run.err;
        EXPECT_EQ(Listing(), std::set<std::string>{"small.txt"});
    }
}

TEST_F(RobustnessTest, AFolderAtTheCodePageNameIsRefusedWithoutACrash) {
    Write("small.txt", Table(10, "iota"));
    std::filesystem::create_directory(Path("out.cpg"));
    int signal = 0;
    const ProcessResult run = Finish(Start(Args("small.txt", "out.shp")), &signal);
    EXPECT_EQ(signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Could not create DBF File.\n");
    EXPECT_EQ(Listing(), (std::set<std::string>{"small.txt", "out.cpg"}));
}

} // namespace
} // namespace varnoke::test
