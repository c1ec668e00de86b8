/*
 * Sends descriptor 2 to a file while the object lives, then restores the duplicate kept in saved_,
 * if there is one.
 */
#include "StderrToFile.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace varnoke::test {

StderrToFile::StderrToFile(const std::string& path) {
    std::fflush(stderr);
    // _O_BINARY keeps line feeds as written, without added carriage returns.
    const int file =
        ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (file < 0) {
        return;
    }
    saved_ = ::_dup(2);
    if (saved_ >= 0 && ::_dup2(file, 2) < 0) {
        ::_close(saved_);
        saved_ = -1;
    }
    ::_close(file);
}

StderrToFile::~StderrToFile() {
    if (saved_ >= 0) {
        std::fflush(stderr);
        ::_dup2(saved_, 2);
        ::_close(saved_);
    }
}

} // namespace varnoke::test
