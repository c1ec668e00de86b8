// Standard error sent into a file for a while, for the tests that check a
// library writes nothing there.
#pragma once

#include <string>

namespace varnoke::test {

// For as long as it lives, what the process writes to standard error (the C
// library's stream and descriptor 2 alike) goes into the file `path`.
class StderrToFile {
public:
    explicit StderrToFile(const std::string& path);
    ~StderrToFile();
    StderrToFile(const StderrToFile&) = delete;
    StderrToFile& operator=(const StderrToFile&) = delete;

    // False when standard error could not be sent there.
    bool Redirected() const { return saved_ >= 0; }

private:
    int saved_ = -1; // standard error before, as a descriptor of its own
};

} // namespace varnoke::test
