#include "Signals.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <windows.h>

#include "ConsoleControl.h"

namespace varnoke::cli {
namespace {

// Windows ends a process whose console closes 5 seconds after it has called
// the handler, whatever the handler does; the handler waits no longer.
constexpr auto kClosingGrace = std::chrono::milliseconds(5000);

std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Whether a scope lives, for the handler of a closing console to wait on.
std::mutex gScopeMutex;
std::condition_variable gScopeEnded;
bool gScopeLives = false;

} // namespace

BOOL WINAPI OnConsoleControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        gInterrupted.store(true);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
        // The process ends when this returns: the run must have withdrawn
        // its files and written its log by then.
        gInterrupted.store(true);
        std::unique_lock lock(gScopeMutex);
        gScopeEnded.wait_for(lock, kClosingGrace, [] { return !gScopeLives; });
        return TRUE;
    }
    default:
        return FALSE;
    }
}

InterruptScope::InterruptScope() {
    gInterrupted.store(false);
    {
        const std::lock_guard lock(gScopeMutex);
        gScopeLives = true;
    }
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptScope::~InterruptScope() {
    {
        const std::lock_guard lock(gScopeMutex);
        gScopeLives = false;
    }
    gScopeEnded.notify_all();
    ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

const std::atomic<bool>& InterruptScope::Flag() const {
    return gInterrupted;
}

} // namespace varnoke::cli
