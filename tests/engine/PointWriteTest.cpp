// A point write that fails fails the run: the .dbf would otherwise hold
// records that the .shp or its index lacks.
#include <varnoke/engine.h>
#include <varnoke/fileops.h>

#include <atomic>
#include <set>
#include <string>

#include "Cpus.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

std::string Table(int lines) {
    std::string table = "NAME\tEAST\tNORTH\n";
    for (int i = 0; i < lines; ++i) {
        const std::string number = std::to_string(i);
        table.append("p").append(number).append("\t").append(number).append("\t1\n");
    }
    return table;
}

struct PointWriteCase {
    const char* name;
    const char* file; // whose writes are refused
    int cpus;         // 0: all; 2: the points written by the writer itself
};

void PrintTo(const PointWriteCase& c, std::ostream* os) {
    *os << c.name;
}

class PointWriteTest : public TempDirTest, public ::testing::WithParamInterface<PointWriteCase> {};

TEST_P(PointWriteTest, ARefusedPointWriteFailsTheRunAndLeavesOnlyTheLog) {
    const PointWriteCase& c = GetParam();
    // 200,000 points: the .shp and the .shx take many buffers each.
    const std::string input = Write("in.txt", Table(200000));
    const std::string refused = Path(c.file);
    std::atomic<int> writes{0};
    FileOps ops;
    // The third write of the file fails, and every one after it.
    ops.allow = [&](FileOp op, const std::string& path) {
        return op != FileOp::Write || path != refused || ++writes < 3;
    };
    RunOptions options;
    options.fileOps = &ops;
    RunResult result;
    const auto run = [&] {
        result =
            RunConversion({.output = Path("out.shp"),
                           .input = input,
                           .fields = MakeFields({{"NAME", "S"}, {"EAST", "X"}, {"NORTH", "Y"}}),
                           .options = options},
                          Recorder());
    };
    if (c.cpus == 0) {
        run();
    } else {
        OnCpus(c.cpus, run);
    }
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    EXPECT_EQ(messages, std::vector<std::string>{msg::kCannotWrite});
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "out.LOG"}));
    EXPECT_EQ(ReadLog(Path("out.LOG")), "Record Count: -1\n");
}

INSTANTIATE_TEST_SUITE_P(Files, PointWriteTest,
                         ::testing::Values(PointWriteCase{"shp_all", "out.shp", 0},
                                           PointWriteCase{"shp_two", "out.shp", 2},
                                           PointWriteCase{"shx_all", "out.shx", 0},
                                           PointWriteCase{"shx_two", "out.shx", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varnoke::test
