// libFuzzer entry: the fuzzer's bytes become a table and its field options.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Files.h"
#include "FuzzRun.h"

namespace {

// One folder for the whole fuzzing session; each run removes its own files.
const std::string& Folder() {
    static const varnoke::test::TempFolder folder("varnoke-fuzz");
    if (!folder.Valid()) {
        std::abort();
    }
    return folder.Dir();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = varnoke::fuzz::RunAndCheck(data, size, Folder());
    if (!failure.empty()) {
        std::fprintf(stderr, "check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
