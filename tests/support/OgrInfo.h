// GDAL's ogrinfo as the tests run it, to read a written set as GIS readers
// do.
#pragma once

#include <string>
#include <vector>

namespace varnoke::test {

// The folder on PATH that holds `program`, or empty.
std::string FindOnPath(const std::string& program);

// True when ogrinfo (gdal-bin) and timeout (coreutils) can be run.
bool HaveOgrInfo();

struct OgrInfoRun {
    bool ok = false;    // ogrinfo ran and exited with 0
    std::string output; // its standard output and standard error
};

// Runs `ogrinfo OPTIONS... shp` with no shell between, stopped after a
// minute at most; its output goes through the file `reportPath`.
OgrInfoRun RunOgrInfo(const std::vector<std::string>& options, const std::string& shp,
                      const std::string& reportPath);

} // namespace varnoke::test
