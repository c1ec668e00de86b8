// A point the shapefile library refuses to write fails the run: the .dbf
// would otherwise hold records that the .shp lacks.
#include <varnoke/engine.h>

#include <set>
#include <string>

#include "Cpus.h"
#include "PointWriteSeam.h"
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

// With the points written on a thread of their own (all CPUs), and by the
// writer itself (two).
class PointWriteTest : public TempDirTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        RefusePointWritesFrom(-1);
        TempDirTest::TearDown();
    }
};

TEST_P(PointWriteTest, ARefusedPointFailsTheRunAndLeavesOnlyTheLog) {
    const std::string input = Write("in.txt", Table(5000));
    RefusePointWritesFrom(4321);
    RunResult result;
    const auto run = [&] {
        result =
            RunConversion({.output = Path("out.shp"),
                           .input = input,
                           .fields = MakeFields({{"NAME", "S"}, {"EAST", "X"}, {"NORTH", "Y"}}),
                           .options = {}},
                          Recorder());
    };
    if (GetParam() == 0) {
        run();
    } else {
        OnCpus(GetParam(), run);
    }
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    EXPECT_EQ(messages, std::vector<std::string>{msg::kCannotWrite});
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "out.LOG"}));
    EXPECT_EQ(Read(Path("out.LOG")), "Record Count: -1\n");
}

INSTANTIATE_TEST_SUITE_P(Cpus, PointWriteTest, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("all")
                                                    : std::to_string(info.param);
                         });

} // namespace
} // namespace varnoke::test
