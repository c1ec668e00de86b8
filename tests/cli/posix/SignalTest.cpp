// The signals of a POSIX system during an in-process run, coming at a
// moment the test chooses: from within the run as the progress bar shows,
// as if the user pressed Ctrl-C or the system sent it just then.
#include <csignal>
#include <cstring>
#include <ostream>
#include <set>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "ConvertRunTest.h"
#include "ShapeSet.h"

namespace varnoke::cli {

void PressCtrlC() {
    std::raise(SIGINT);
}

namespace {

using test::ReadFile;

// Standard error on a terminal `columns` wide, so that the run draws its
// progress bar: the sink writes to `Stream()`, and asks the terminal its
// width. With a `signal`, raises it from within the run as soon as the bar
// shows: from the flush of its first drawing.
class Terminal {
public:
    explicit Terminal(int columns, int signal = 0)
        : signal_(signal), err_([signal] {
              if (signal != 0) {
                  std::raise(signal);
              }
          }) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            terminal_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        }
        if (terminal_ >= 0) {
            winsize size{};
            size.ws_row = 24;
            size.ws_col = static_cast<unsigned short>(columns);
            ::ioctl(terminal_, TIOCSWINSZ, &size);
        }
    }
    ~Terminal() {
        for (int fd : {terminal_, master_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    int Descriptor() const { return terminal_; }
    std::ostream& Stream() { return err_.Stream(); }
    // What was written, and whether the signal was raised.
    const std::string& Text() const { return err_.Text(); }
    bool Raised() const { return signal_ != 0 && err_.BarShowed(); }

private:
    int signal_;
    CaughtErr err_;
    int master_ = -1;
    int terminal_ = -1;
};

// The signals that end a program from a terminal or from outside, coming
// as soon as the progress bar shows, cancel the run: exit 130, the bar
// cleared before the message, nothing left but the log.
class SignalTest : public ConvertRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, CancelsTheRunAndLeavesOnlyTheLog) {
    Write("big.txt", Table(200000));
    const ConvertOptions options =
        Options({"-i", "ID", "-x", "EAST", "-y", "NORTH", Path("big.txt"), Path("big.shp")});
    Terminal terminal(100, GetParam());
    ASSERT_GE(terminal.Descriptor(), 0) << "no pseudo-terminal";
    MessageSink messages(terminal.Stream(), terminal.Descriptor());

    EXPECT_EQ(Convert(options, messages), kExitInterrupted) << terminal.Text();
    EXPECT_TRUE(terminal.Raised()) << "no progress bar showed";
    EXPECT_TRUE(terminal.Text().ends_with("\r\033[KConversion cancelled.\n"))
        << testing::PrintToString(terminal.Text());
    EXPECT_EQ(Listing(), (std::set<std::string>{"big.txt", "big.LOG"}));
    EXPECT_EQ(ReadFile(Path("big.LOG")), "Record Count: -1\n");
}

INSTANTIATE_TEST_SUITE_P(Cli, SignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A broken pipe, coming from within the drawing of the progress bar as a
// closed standard error would raise it, does not end the run: the whole set
// is written.
TEST_F(ConvertRunTest, ABrokenPipeDoesNotEndTheRun) {
    Write("big.txt", Table(200000));
    const ConvertOptions options =
        Options({"-x", "EAST", "-y", "NORTH", Path("big.txt"), Path("out.shp")});
    Terminal terminal(100, SIGPIPE);
    ASSERT_GE(terminal.Descriptor(), 0) << "no pseudo-terminal";
    MessageSink messages(terminal.Stream(), terminal.Descriptor());

    EXPECT_EQ(Convert(options, messages), kExitCompleted) << terminal.Text();
    EXPECT_TRUE(terminal.Raised()) << "no progress bar showed";
    EXPECT_EQ(Listing(), (std::set<std::string>{"big.txt", "out.shp", "out.shx", "out.dbf",
                                                "out.cpg", "out.LOG"}));
    const test::ShapeSet set = test::ReadShapeSet(Path("out"), test::kCountsOnly);
    EXPECT_TRUE(test::RecordCountsAgree(set));
    EXPECT_EQ(set.shapes, 200000);
    EXPECT_EQ(ReadFile(Path("out.LOG")), "Record Count: 200000\n");
}

} // namespace
} // namespace varnoke::cli
