#include "Signals.h"

#include <array>
#include <csignal>
#include <cstddef>

namespace varnoke::cli {
namespace {

// The signals handled; the first kCancelling cancel, the rest are ignored.
constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};
constexpr std::size_t kCancelling = 4;

std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The actions the scope replaced, put back when it ends.
std::array<struct sigaction, kSignals.size()> gSaved{};

extern "C" void OnInterrupt(int) {
    gInterrupted.store(true);
}

} // namespace

InterruptScope::InterruptScope() {
    gInterrupted.store(false);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    // Restart what the signal interrupts: a write to standard error cut
    // short with EINTR would leave the stream failed and the user without
    // the run's last message.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], i < kCancelling ? &action : &ignore, &gSaved[i]);
    }
}

InterruptScope::~InterruptScope() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &gSaved[i], nullptr);
    }
}

const std::atomic<bool>& InterruptScope::Flag() const {
    return gInterrupted;
}

} // namespace varnoke::cli
