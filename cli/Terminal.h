// What the progress bar asks of the terminal that standard error shows on.
#pragma once

namespace varnoke::cli {

// The width in columns of the terminal at descriptor `terminal`; 0 when it
// cannot tell.
int TerminalColumns(int terminal);

// For as long as it lives, the terminal at descriptor `terminal` takes the
// control sequence that clears the rest of a line ("\033[K") where it can be
// made to; Takes() tells whether it does. A POSIX terminal always does; a
// Windows console once its virtual-terminal processing is on, which the
// scope turns on if it was off, and off again when it ends.
class LineControl {
public:
    explicit LineControl(int terminal);
    ~LineControl();
    LineControl(const LineControl&) = delete;
    LineControl& operator=(const LineControl&) = delete;

    bool Takes() const { return takes_; }

private:
    int terminal_;
    unsigned long savedMode_ = 0; // the console's mode before, where it was changed
    bool changed_ = false;
    bool takes_ = false;
};

} // namespace varnoke::cli
