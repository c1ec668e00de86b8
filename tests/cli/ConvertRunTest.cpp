// Convert in process, where a test needs to reach into the run: a Ctrl-C
// that comes at a read the test chooses.
#include <atomic>
#include <csignal>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ConvertRun.h"
#include "FolderTest.h"

namespace varnoke::cli {
namespace {

class ConvertRunTest : public test::FolderTest {
public:
    ConvertRunTest() : FolderTest("varnoke-run") {}
};

using test::ReadFile;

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
                std::raise(SIGINT);
            }
            return true;
        };
        return ops;
    }
};

TEST_F(ConvertRunTest, CtrlCStopsTheReadingOfTheTable) {
    std::string table = "ID\tEAST\tNORTH\n";
    for (int i = 0; i < 2000000; ++i) {
        table += "7\t1.5\t-2\n";
    }
    ASSERT_TRUE(test::WriteFile(Path("big.txt"), table));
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
    EXPECT_EQ(ReadFile(Path("out.LOG")), "Record Count: -1\n");
}

} // namespace
} // namespace varnoke::cli
