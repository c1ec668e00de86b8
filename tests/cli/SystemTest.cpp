// What varnoke-convert takes from the system it runs on, seen from outside:
// file names and column names in any script, through its arguments and its
// standard output, and the database PROJ reads for --crs.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConvertProcess.h"

namespace varnoke::test {
namespace {

// A table of wells whose column names are Korean, in UTF-8.
const char kKoreanTable[] = "관정\t동경\t북위\n"
                            "가\t200000\t500000\n"
                            "나\t210000\t510000\n";

class SystemTest : public ConvertTest {};

TEST_F(SystemTest, KoreanFileAndColumnNamesPassThroughArgumentsAndOutput) {
    Write("지하수 관정.txt", kKoreanTable);

    // Standard output is a file: the names come out as UTF-8 bytes.
    const ProcessResult list = Run({"--list", "지하수 관정.txt"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "1\t관정\n2\t동경\n3\t북위\n");
    EXPECT_EQ(list.err, "");

    const ProcessResult run = Run({"-x", "동경", "-y", "북위", "지하수 관정.txt", "관정 위치.shp"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Listing(),
              (std::set<std::string>{"지하수 관정.txt", "관정 위치.shp", "관정 위치.shx",
                                     "관정 위치.dbf", "관정 위치.cpg", "관정 위치.LOG"}));
    EXPECT_EQ(ReadFile(Path("관정 위치.LOG")).substr(0, 15), "Record Count: 2");

    // A message names the Korean file as it was given.
    const ProcessResult again = Run({"-x", "동경", "-y", "북위", "없는 파일.txt", "관정 위치.shp"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "TXT File is not found.\n");
}

// For as long as it lives: PROJ_DATA and PROJ_LIB name `folder`, as another
// GIS program's installation sets them for the whole machine.
class ProjDataScope {
public:
    explicit ProjDataScope(const std::string& folder) {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::setenv(name, folder.c_str(), 1);
        }
    }
    ~ProjDataScope() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                ::setenv(kNames[i], saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(kNames[i]);
            }
        }
    }
    ProjDataScope(const ProjDataScope&) = delete;
    ProjDataScope& operator=(const ProjDataScope&) = delete;

private:
    static constexpr const char* kNames[] = {"PROJ_DATA", "PROJ_LIB"};
    std::vector<std::optional<std::string>> saved_;
};

const char kTable[] = "NAME\tEAST\tNORTH\nA\t200000\t500000\n";
const std::vector<std::string> kUtm32 = {"--crs", "EPSG:25832", "-x",     "EAST",
                                         "-y",    "NORTH",      "in.txt", "out.shp"};
// ETRS89 / UTM zone 32N, whose name is the same in every PROJ database.
const std::string kUtm32Prj =
    R"(PROJCS["ETRS_1989_UTM_Zone_32N",GEOGCS["GCS_ETRS_1989",DATUM["D_ETRS_1989",)"
    R"(SPHEROID["GRS_1980",6378137.0,298.257222101]],PRIMEM["Greenwich",0.0],)"
    R"(UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],)"
    R"(PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],)"
    R"(PARAMETER["Central_Meridian",9.0],PARAMETER["Scale_Factor",0.9996],)"
    R"(PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])";

TEST_F(SystemTest, PrjDoesNotDependOnAWrongProjData) {
    Write("in.txt", kTable);
    const std::string empty = root + "/no-proj";
    ASSERT_TRUE(std::filesystem::create_directory(empty));
    const ProjDataScope wrong(empty);
    const ProcessResult run = Run(kUtm32);
    if (!ConvertsOnWindows()) {
        // The system's PROJ reads the database that PROJ_DATA names.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "varnoke-convert: --crs: cannot open proj.db, PROJ's database of "
                           "coordinate systems\n");
        EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
        return;
    }
    // The Windows build reads the proj.db beside it.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(Path("out.prj")), kUtm32Prj);
}

} // namespace
} // namespace varnoke::test
