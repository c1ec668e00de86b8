// The seam in front of the library's SHPWriteObject: defined in the test
// executable, it is what the engine's calls bind to; it hands each call on
// to the library's own, which it finds past itself.
#include "PointWriteSeam.h"

#include <atomic>
#include <dlfcn.h>
#include <shapefil.h>

namespace varnoke::test {
namespace {

std::atomic<long> refuseFrom{-1};
std::atomic<long> calls{0};

} // namespace

void RefusePointWritesFrom(long first) {
    calls.store(0);
    refuseFrom.store(first);
}

} // namespace varnoke::test

extern "C" int SHPAPI_CALL SHPWriteObject(SHPHandle handle, int shape, SHPObject* object) {
    using Write = int (*)(SHPHandle, int, SHPObject*);
    static const auto library = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "SHPWriteObject"));
    const long call = varnoke::test::calls.fetch_add(1);
    const long first = varnoke::test::refuseFrom.load();
    if (first >= 0 && call >= first) {
        return -1;
    }
    return library(handle, shape, object);
}
