/*
 * Asks the terminal for its width, 0 when that fails, and takes line control as given without
 * asking.
 */
#include "Terminal.h"

#include <sys/ioctl.h>

namespace varnoke::cli {

int TerminalColumns(int terminal) {
    winsize size{};
    if (::ioctl(terminal, TIOCGWINSZ, &size) == 0) {
        return size.ws_col;
    }
    return 0;
}

LineControl::LineControl(int terminal) : terminal_(terminal), takes_(true) {}

LineControl::~LineControl() = default;

} // namespace varnoke::cli
