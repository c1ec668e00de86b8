#include "OgrInfo.h"

namespace varnoke::test {

// GDAL's ogrinfo reads the sets of the Linux build; the Windows build's
// sets are compared with those byte for byte instead.
std::string FindOnPath(const std::string&) {
    return {};
}

bool HaveOgrInfo() {
    return false;
}

OgrInfoRun RunOgrInfo(const std::vector<std::string>&, const std::string&, const std::string&) {
    return {false, "ogrinfo is not run by the Windows build's tests"};
}

} // namespace varnoke::test
