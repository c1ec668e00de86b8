/*
 * Measures a console's visible width and turns on its handling of escape sequences while a
 * LineControl lives. The constructor notes in takes_ that the console handles them, and the
 * destructor puts the old mode back only where the constructor changed it.
 */
#include "Terminal.h"

#include <io.h>
#include <windows.h>

namespace varnoke::cli {
namespace {

// The console behind descriptor `terminal`, or null.
HANDLE ConsoleOf(int terminal) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(terminal));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !::GetConsoleMode(handle, &mode)) {
        return nullptr;
    }
    return handle;
}

} // namespace

int TerminalColumns(int terminal) {
    const HANDLE console = ConsoleOf(terminal);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (console == nullptr || !::GetConsoleScreenBufferInfo(console, &info)) {
        return 0;
    }
    // Both edges are inclusive: columns 0 to 79 give 80. The window is measured, as the screen
    // buffer may be wider.
    return info.srWindow.Right - info.srWindow.Left + 1;
}

LineControl::LineControl(int terminal) : terminal_(terminal) {
    const HANDLE console = ConsoleOf(terminal);
    DWORD mode = 0;
    if (console == nullptr || !::GetConsoleMode(console, &mode)) {
        return;
    }
    // Already on: the mode is left alone, now and at the end.
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
        takes_ = true;
        return;
    }
    // Consoles before Windows 10 refuse the mode: the bar is redrawn plainly.
    if (::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        savedMode_ = mode;
        changed_ = true;
        takes_ = true;
    }
}

LineControl::~LineControl() {
    if (changed_) {
        if (const HANDLE console = ConsoleOf(terminal_); console != nullptr) {
            ::SetConsoleMode(console, savedMode_);
        }
    }
}

} // namespace varnoke::cli
