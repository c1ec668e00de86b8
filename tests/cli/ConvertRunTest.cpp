// Convert in process, where a test needs to reach into the run: Ctrl-C at a
// read of the table that the test chooses, as if the user pressed it just
// then.
#include <atomic>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ConvertRunTest.h"
#include "System.h"

namespace varnoke::cli {
namespace {

using test::ReadFile;

static_assert(kExitInterrupted == 130, "a cancelled run exits as a shell reports SIGINT");

// The reads of `input` that a run makes, and a Ctrl-C at the read `ctrlCAt`
// (from 1; 0 for none), as if the user pressed it just then.
struct ReadWatch {
    std::string input;
    long ctrlCAt = 0;
    std::atomic<long> reads{0};

    FileOps Ops() {
        FileOps ops;
        ops.allow = [this](FileOp op, const std::string& path) {
            if (op == FileOp::Read && path == input && ++reads == ctrlCAt) {
                PressCtrlC();
            }
            return true;
        };
        return ops;
    }
};

TEST_F(ConvertRunTest, CtrlCStopsTheReadingOfTheTable) {
    ASSERT_TRUE(test::WriteFile(Path("big.txt"), Table(2000000)));
    ConvertOptions options;
    options.input = Path("big.txt");
    options.columns = {{ColumnRole::X, "EAST"}, {ColumnRole::Y, "NORTH"}};

    // The reads of a whole run, without Ctrl-C.
    ReadWatch whole{options.input};
    {
        const FileOps ops = whole.Ops();
        options.output = Path("whole.shp");
        std::ostringstream err;
        MessageSink messages(err, -1);
        ASSERT_EQ(Convert(options, messages, &ops), kExitCompleted) << err.str();
    }
    ASSERT_GE(whole.reads.load(), 8) << "the table is read in too few reads to tell";

    // Ctrl-C a quarter of the way through: the run stops reading long before
    // the rest of the table.
    ReadWatch cancelled{options.input, whole.reads.load() / 4};
    const FileOps ops = cancelled.Ops();
    options.output = Path("out.shp");
    std::ostringstream err;
    MessageSink messages(err, -1);
    EXPECT_EQ(Convert(options, messages, &ops), kExitInterrupted);
    EXPECT_EQ(err.str(), "Conversion cancelled.\n");
    EXPECT_LT(cancelled.reads.load() - cancelled.ctrlCAt, whole.reads.load() / 2)
        << "after Ctrl-C at read " << cancelled.ctrlCAt << " of " << whole.reads.load();
    EXPECT_EQ(Listing(), (std::set<std::string>{"big.txt", "whole.shp", "whole.shx", "whole.dbf",
                                                "whole.cpg", "whole.LOG", "out.LOG"}));
    EXPECT_EQ(ReadFile(Path("out.LOG")), std::string("Record Count: -1") + test::TextLineEnd());
}

} // namespace
} // namespace varnoke::cli
