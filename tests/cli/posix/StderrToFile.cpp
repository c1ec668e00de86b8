/*
 * Points descriptor 2 at a file for the object's lifetime; a saved_ of zero or more tells the
 * destructor to put the old one back.
 */
#include "StderrToFile.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace varnoke::test {

StderrToFile::StderrToFile(const std::string& path) {
    std::fflush(stderr);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
        return;
    }
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ >= 0 && ::dup2(file, STDERR_FILENO) < 0) {
        ::close(saved_);
        saved_ = -1;
    }
    ::close(file);
}

StderrToFile::~StderrToFile() {
    if (saved_ >= 0) {
        // Text still buffered belongs in the file.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
}

} // namespace varnoke::test
