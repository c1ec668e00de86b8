// The console control handler of varnoke-convert, declared for the tests
// that deliver a console's events to it directly (Wine passes only Ctrl-C
// on to a program).
#pragma once

namespace varnoke::cli {

// What Windows calls, on a thread of its own, with a console's event
// (CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT,
// CTRL_SHUTDOWN_EVENT) while an InterruptScope lives. Returns TRUE for the
// events it takes; for a closing, only once the scope has ended or after
// the time Windows allows a closing console's handler has passed.
int __stdcall OnConsoleControl(unsigned long event);

} // namespace varnoke::cli
