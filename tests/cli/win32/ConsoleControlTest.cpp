// The console's events during an in-process run on Windows, delivered to
// the program's console control handler directly, at a moment the test
// chooses (Wine passes only Ctrl-C on to a program): Ctrl-C and Ctrl-Break
// cancel the run as SIGINT does on a POSIX system; a closing console's
// handler returns only once the run has withdrawn its files and written its
// log, since Windows ends the process as soon as it returns.
#include <ostream>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <windows.h>

#include "ConsoleControl.h"
#include "ConvertRunTest.h"
#include "System.h"

namespace varnoke::cli {

void PressCtrlC() {
    EXPECT_EQ(OnConsoleControl(CTRL_C_EVENT), TRUE);
}

namespace {

using test::ReadFile;

// The descriptor that the sink takes for a console: standard error's.
constexpr int kConsole = 2;

// The bar cleared, then the message: with the control sequence where the
// console takes it, with blanks where not.
void ExpectClearedThenCancelled(const std::string& text) {
    const std::string message = "Conversion cancelled.\n";
    ASSERT_TRUE(text.ends_with(message)) << testing::PrintToString(text);
    const std::string before = text.substr(0, text.size() - message.size());
    if (before.ends_with("\r\033[K")) {
        return;
    }
    // "\r", blanks over the whole bar, "\r".
    ASSERT_TRUE(before.ends_with('\r')) << testing::PrintToString(text);
    const std::size_t lineStart = before.rfind('\r', before.size() - 2);
    ASSERT_NE(lineStart, std::string::npos) << testing::PrintToString(text);
    const std::string blanks = before.substr(lineStart + 1, before.size() - lineStart - 2);
    EXPECT_FALSE(blanks.empty());
    EXPECT_EQ(blanks.find_first_not_of(' '), std::string::npos) << testing::PrintToString(text);
}

struct EventCase {
    const char* name;
    unsigned long event;
};

class ConsoleEventTest : public ConvertRunTest, public ::testing::WithParamInterface<EventCase> {};

// Ctrl-C and Ctrl-Break as soon as the bar shows: exit 130, the bar cleared
// before the message, nothing left but the log.
TEST_P(ConsoleEventTest, CancelsTheRunAndLeavesOnlyTheLog) {
    Write("big.txt", Table(200000));
    const ConvertOptions options =
        Options({"-i", "ID", "-x", "EAST", "-y", "NORTH", Path("big.txt"), Path("big.shp")});
    BOOL taken = FALSE;
    CaughtErr console([&] { taken = OnConsoleControl(GetParam().event); });
    MessageSink messages(console.Stream(), kConsole);

    EXPECT_EQ(Convert(options, messages), kExitInterrupted) << console.Text();
    EXPECT_TRUE(console.BarShowed()) << "no progress bar showed";
    EXPECT_EQ(taken, TRUE);
    ExpectClearedThenCancelled(console.Text());
    EXPECT_EQ(Listing(), (std::set<std::string>{"big.txt", "big.LOG"}));
    EXPECT_EQ(ReadFile(Path("big.LOG")), std::string("Record Count: -1") + test::TextLineEnd());
}

INSTANTIATE_TEST_SUITE_P(Cli, ConsoleEventTest,
                         ::testing::Values(EventCase{"CtrlC", CTRL_C_EVENT},
                                           EventCase{"CtrlBreak", CTRL_BREAK_EVENT}),
                         [](const auto& info) { return std::string(info.param.name); });

// The console closing (or the user logging off, or the system shutting
// down) as soon as the bar shows: Windows calls the handler on a thread of
// its own and ends the process when it returns, so by then only the log
// may be left.
TEST_F(ConvertRunTest, AClosingConsoleWaitsForTheRunToWithdrawItsFiles) {
    for (const unsigned long event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
        SCOPED_TRACE("event " + std::to_string(event));
        Empty();
        Write("big.txt", Table(200000));
        const ConvertOptions options =
            Options({"-x", "EAST", "-y", "NORTH", Path("big.txt"), Path("big.shp")});
        std::thread handler;
        BOOL taken = FALSE;
        std::set<std::string> leftWhenItReturned;
        std::string logWhenItReturned;
        CaughtErr console([&] {
            handler = std::thread([&] {
                taken = OnConsoleControl(event);
                leftWhenItReturned = Listing();
                logWhenItReturned = ReadFile(Path("big.LOG"));
            });
        });
        MessageSink messages(console.Stream(), kConsole);

        EXPECT_EQ(Convert(options, messages), kExitInterrupted) << console.Text();
        ASSERT_TRUE(handler.joinable()) << "no progress bar showed";
        handler.join();
        EXPECT_EQ(taken, TRUE);
        EXPECT_EQ(leftWhenItReturned, (std::set<std::string>{"big.txt", "big.LOG"}));
        EXPECT_EQ(logWhenItReturned, std::string("Record Count: -1") + test::TextLineEnd());
        ExpectClearedThenCancelled(console.Text());
    }
}

// Events the program does not take go on to the next handler: Windows'
// own, which ends the process.
TEST(ConsoleControlTest, LeavesOtherEventsToTheNextHandler) {
    EXPECT_EQ(OnConsoleControl(99), FALSE);
}

} // namespace
} // namespace varnoke::cli
