// A run converts with one parser and one writer on fewer than four CPUs,
// and with two parsers (with narrow records, those the three writing
// threads leave) and the point writes on a thread of their own on more. The tables here span many
// batches, with the lines that end or restart a run late in them: both layouts must leave the same
// bytes and say the same.
#include <varnoke/engine.h>

#include <ostream>
#include <string>
#include <vector>

#include "Cpus.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

// 60,000 lines of about 60 bytes: a record of 1 + 250 + 18 + 18 bytes
// makes a batch of about 1,800 lines, so the table fills some 30 batches.
std::string Table(const std::string& late, long lateLine) {
    std::string table = "NAME\tEAST\tNORTH\tDEPTH\tCOUNT\n";
    for (long line = 2; line <= 60000; ++line) {
        if (line == lateLine) {
            table += late;
            continue;
        }
        const std::string n = std::to_string(line);
        table += "well " + n + "\t" + n + ".25\t-" + n + ".5\t" + std::to_string(line % 997) +
                 ".125\t" + n + "\n";
        if (line % 7919 == 0) {
            table += "\n"; // empty lines count as lines
        }
    }
    return table;
}

struct LayoutCase {
    const char* name;
    std::string late; // a line put in at `line`
    long line;
    RunOutcome outcome;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class ThreadLayoutTest : public TempDirTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    struct Run {
        RunResult result;
        std::vector<std::string> messages;
        std::vector<std::string> files; // .shp, .shx, .dbf, .cpg, .LOG
    };

    // `narrow`: NAME 12 bytes wide, a record of 49 bytes, which a run
    // parses with more than two parsers where it has the CPUs.
    Run Convert(const std::string& input, const std::string& base, RunTimings* timings = nullptr,
                bool narrow = false) {
        messages.clear();
        Run run;
        RunOptions options;
        options.timings = timings;
        if (narrow) {
            options.stringWidth = 12;
        }
        run.result = RunConversion(
            {.output = Path(base + ".shp"),
             .input = input,
             .fields = MakeFields(
                 {{"NAME", "S"}, {"EAST", "X"}, {"NORTH", "Y"}, {"DEPTH", "F"}, {"COUNT", "I"}}),
             .options = options},
            Recorder());
        run.messages = messages;
        for (const char* extension : {".shp", ".shx", ".dbf", ".cpg", ".LOG"}) {
            const std::string path = Path(base + extension);
            run.files.push_back(Exists(path) ? Read(path) : std::string("(none)"));
        }
        return run;
    }
};

TEST_P(ThreadLayoutTest, BothLayoutsLeaveTheSameSet) {
    if (UsableCpus() < 4) {
        GTEST_SKIP() << "fewer than four CPUs: only one layout can run here";
    }
    const LayoutCase& c = GetParam();
    const std::string input = Write("in.txt", Table(c.late, c.line));
    Run few;
    OnCpus(2, [&] { few = Convert(input, "few"); });
    const Run many = Convert(input, "many");
    // And with narrow records, parsed by as many parsers as the CPUs allow.
    Run narrowFew;
    OnCpus(2, [&] { narrowFew = Convert(input, "narrowfew", nullptr, true); });
    const Run narrowMany = Convert(input, "narrowmany", nullptr, true);
    EXPECT_EQ(narrowMany.result.outcome, narrowFew.result.outcome);
    EXPECT_EQ(narrowMany.result.line, narrowFew.result.line);
    EXPECT_EQ(narrowMany.messages, narrowFew.messages);
    EXPECT_TRUE(narrowMany.files == narrowFew.files);

    EXPECT_EQ(few.result.outcome, c.outcome);
    EXPECT_EQ(many.result.outcome, few.result.outcome);
    EXPECT_EQ(many.result.line, few.result.line);
    EXPECT_EQ(many.result.recordCount, few.result.recordCount);
    EXPECT_EQ(many.result.mixedColumns.size(), few.result.mixedColumns.size());
    EXPECT_EQ(many.result.charset.cpg, few.result.charset.cpg);
    EXPECT_EQ(many.messages, few.messages);
    ASSERT_EQ(many.files.size(), few.files.size());
    for (std::size_t i = 0; i < few.files.size(); ++i) {
        EXPECT_TRUE(many.files[i] == few.files[i]) << "file " << i << " differs";
    }
}

// With RunOptions::timings the run names each thread of its layout, the
// calling thread first, and counts what the thread did; the set is the one
// a run without it leaves.
TEST_F(ThreadLayoutTest, TimingsNameEachThreadOfTheLayout) {
    const std::string input = Write("in.txt", Table("", 0));
    const Run plain = Convert(input, "plain");
    const Run narrow = Convert(input, "narrow", nullptr, true);
    struct Layout {
        int cpus;
        bool narrow;
        std::vector<RunThread> threads;
    };
    const std::vector<RunThread> two = {RunThread::TableWriter, RunThread::Parser,
                                        RunThread::Parser, RunThread::PointWriter, RunThread::Io};
    const std::vector<Layout> layouts = {
        {2, false, {RunThread::TableWriter, RunThread::Parser}},
        {2, true, {RunThread::TableWriter, RunThread::Parser}},
        {4, false, two},
        {4, true, two},
        {7, false, two},
        // Narrow records: the CPUs the three writing threads leave parse.
        {7,
         true,
         {RunThread::TableWriter, RunThread::Parser, RunThread::Parser, RunThread::Parser,
          RunThread::Parser, RunThread::PointWriter, RunThread::Io}},
    };
    for (const Layout& layout : layouts) {
        if (UsableCpus() < layout.cpus) {
            continue; // the two-CPU layout is checked on every machine
        }
        SCOPED_TRACE(std::to_string(layout.cpus) + (layout.narrow ? " narrow" : " wide"));
        RunTimings timings;
        Run timed;
        const std::string base =
            "timed" + std::to_string(layout.cpus) + (layout.narrow ? "narrow" : "");
        OnCpus(layout.cpus, [&] { timed = Convert(input, base, &timings, layout.narrow); });
        EXPECT_EQ(timed.result.outcome, RunOutcome::Completed);
        EXPECT_TRUE(timed.files == (layout.narrow ? narrow.files : plain.files));
        std::vector<RunThread> threads;
        for (const ThreadTiming& timing : timings.threads) {
            threads.push_back(timing.thread);
            EXPECT_GT(timing.seconds, 0.0);
            EXPECT_LE(timing.cpu, timing.seconds + 0.001);
            EXPECT_LE(timing.waited + timing.writing, timing.seconds + 0.001);
            EXPECT_GE(timing.waits, 0);
        }
        EXPECT_EQ(threads, layout.threads);
        // Some thread made the write calls, at least those of the close.
        double writing = 0;
        for (const ThreadTiming& timing : timings.threads) {
            writing += timing.writing;
        }
        EXPECT_GT(writing, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ThreadLayoutTest,
    ::testing::Values(
        LayoutCase{"whole", "", 0, RunOutcome::Completed},
        LayoutCase{"short_line_late", "short\t1\n", 47011, RunOutcome::Stopped},
        LayoutCase{"point_that_cannot_be_placed", "far\t1e999\t2\t3\t4\n", 33333,
                   RunOutcome::Stopped},
        LayoutCase{"decimal_comma_late_conflicts", "late\t12,5\t3\t4\t5\n", 52000,
                   RunOutcome::Completed},
        LayoutCase{"latin1_byte_late", "M\xFCller\t1\t2\t3\t4\n", 58000, RunOutcome::Completed},
        LayoutCase{"utf8_then_latin1", "M\xC3\xBCller\t1\t2\t3\t4\nM\xFCller\t1\t2\t3\t4\n", 40000,
                   RunOutcome::Refused}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

} // namespace
} // namespace varnoke::test
