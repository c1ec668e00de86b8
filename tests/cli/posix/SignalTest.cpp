// The signals of a POSIX system during an in-process run, coming at a
// moment the test chooses: from within the run as the progress bar shows,
// as if the user pressed Ctrl-C or the system sent it just then, or again
// and again while the run writes to a slow reader.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <thread>

#include <ext/stdio_sync_filebuf.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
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

// A write to standard error that signals interrupt is resumed, not given
// up: standard error is a full pipe that its reader drains slowly, and
// SIGINT comes every millisecond from another thread, aimed at the thread
// that writes. The first cancels the run; the run's last message, written
// while the others come, reaches the reader whole.
TEST_F(ConvertRunTest, AWriteThatSignalsInterruptIsResumed) {
    Write("big.txt", Table(200000));
    const ConvertOptions options =
        Options({"-x", "EAST", "-y", "NORTH", Path("big.txt"), Path("big.shp")});
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ::fcntl(pipe[1], F_SETPIPE_SZ, 4096);
    // Full, so that the run's first write waits for the reader.
    ::fcntl(pipe[1], F_SETFL, O_NONBLOCK);
    std::size_t filled = 0;
    while (::write(pipe[1], "f", 1) == 1) {
        ++filled;
    }
    ::fcntl(pipe[1], F_SETFL, 0);
    std::string read;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        char bytes[64];
        for (ssize_t got; (got = ::read(pipe[0], bytes, sizeof bytes)) != 0;) {
            if (got > 0) {
                read.append(bytes, static_cast<std::size_t>(got));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Standard error as the program has it: a stream over stdio's stderr,
    // which stdio does not buffer.
    FILE* file = ::fdopen(pipe[1], "w");
    ASSERT_NE(file, nullptr);
    std::setvbuf(file, nullptr, _IONBF, 0);
    __gnu_cxx::stdio_sync_filebuf<char> buffer(file);
    std::ostream err(&buffer);
    MessageSink messages(err, -1);

    // Before and after the run, SIGINT does nothing here.
    struct sigaction nothing {};
    nothing.sa_handler = [](int) {};
    nothing.sa_flags = SA_RESTART;
    sigemptyset(&nothing.sa_mask);
    struct sigaction saved {};
    ::sigaction(SIGINT, &nothing, &saved);
    std::atomic<bool> done{false};
    const pthread_t writer = ::pthread_self();
    std::thread signals([&] {
        while (!done.load()) {
            ::pthread_kill(writer, SIGINT);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int status = Convert(options, messages);
    done.store(true);
    signals.join();
    ::sigaction(SIGINT, &saved, nullptr);
    std::fclose(file);
    reader.join();

    EXPECT_EQ(status, kExitInterrupted);
    ASSERT_GE(read.size(), filled);
    EXPECT_EQ(read.substr(filled), "Conversion cancelled.\n");
    EXPECT_EQ(Listing(), (std::set<std::string>{"big.txt", "big.LOG"}));
}

} // namespace
} // namespace varnoke::cli
