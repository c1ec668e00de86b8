// What varnoke-convert takes from the system it runs on, seen from outside:
// file names and column names in any script, through its arguments and its
// standard output, and the database PROJ reads for --crs.
#include <filesystem>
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
    EXPECT_EQ(ReadFile(Path("관정 위치.LOG")), LogLine("Record Count: 2"));

    // A message names the Korean file as it was given.
    const ProcessResult again = Run({"-x", "동경", "-y", "북위", "없는 파일.txt", "관정 위치.shp"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "TXT File is not found.\n");
}

// On a terminal (a console on Windows) a message shows the Korean text it
// quotes as it was typed, whatever the console's code page.
TEST_F(SystemTest, KoreanTextInAMessageShowsOnTheTerminal) {
    Write("in.txt", kKoreanTable);
    const ProcessResult run =
        RunOnTerminal({"--encoding", "한국어", "-x", "동경", "in.txt", "out.shp"}, 200);
    EXPECT_EQ(run.status, 2);
    const std::string message = "varnoke-convert: --encoding 한국어: not a character set this "
                                "program knows";
    if (ConvertsOnWindows()) {
        // Wine's console redraws the screen in sequences of its own, and
        // ends its lines in CR LF.
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    } else {
        EXPECT_TRUE(run.err.starts_with(message)) << run.err;
    }
    EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
}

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

// The folder `path` as Wine shows it to a Windows program: on drive Z:.
std::string WindowsPath(std::string path) {
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return "Z:" + path;
}

// Where Debian's PROJ keeps its database, another PROJ's for the Windows
// build.
const std::string kOtherProjData = "/usr/share/proj";
// DoPw22 Grid, a CRS of the Windows build's PROJ database (9.5) that
// Debian's (9.1) does not have.
const std::string kDoPw22GridPrj =
    R"(PROJCS["DoPw22_Grid",GEOGCS["GCS_DoPw22-IRF",)"
    R"(DATUM["DoPw22_Intermediate_Reference_Frame",SPHEROID["GRS_1980",6378137.0,)"
    R"(298.257222101]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],)"
    R"(PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",64859.6557],)"
    R"(PARAMETER["False_Northing",122266.5277],PARAMETER["Central_Meridian",-4.15],)"
    R"(PARAMETER["Scale_Factor",1.0],PARAMETER["Latitude_Of_Origin",52.7],UNIT["Meter",1.0]])";

TEST_F(SystemTest, PrjDoesNotDependOnAWrongProjData) {
    Write("in.txt", kTable);
    const std::string empty = root + "/no-proj";
    ASSERT_TRUE(std::filesystem::create_directory(empty));
    if (!ConvertsOnWindows()) {
        // The system's PROJ reads the database that PROJ_DATA names.
        const EnvironmentScope wrong({{"PROJ_DATA", empty}, {"PROJ_LIB", empty}});
        const ProcessResult run = Run(kUtm32);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "varnoke-convert: --crs: cannot open proj.db, PROJ's database of "
                           "coordinate systems\n");
        EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
        return;
    }
    // The Windows build reads the proj.db beside it, whatever PROJ_DATA and
    // PROJ_LIB name (as another GIS program's installation sets them for the
    // whole machine): a folder without one, or another PROJ's database.
    std::vector<std::string> folders{empty};
    if (std::filesystem::exists(kOtherProjData)) {
        folders.push_back(kOtherProjData);
    }
    for (const std::string& folder : folders) {
        SCOPED_TRACE("PROJ_DATA " + folder);
        const EnvironmentScope wrong({{"PROJ_DATA", folder}, {"PROJ_LIB", folder}});
        const ProcessResult run = Run(kUtm32);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(ReadFile(Path("out.prj")), kUtm32Prj);
        // A CRS that only this build's database has.
        const ProcessResult recent =
            Run({"--crs", "EPSG:10183", "-x", "EAST", "-y", "NORTH", "in.txt", "recent.shp"});
        EXPECT_EQ(recent.status, 0) << recent.err;
        EXPECT_EQ(ReadFile(Path("recent.prj")), kDoPw22GridPrj);
        for (const std::string& name : Listing()) {
            if (name != "in.txt") {
                std::filesystem::remove(Path(name));
            }
        }
    }
}

TEST_F(SystemTest, AMissingProjDbFailsTheRunAndIsNamed) {
    if (!ConvertsOnWindows()) {
        GTEST_SKIP() << "the system's PROJ finds its database where it was installed, not beside "
                        "the program; a PROJ_DATA without one is tested above";
    }
    // The program alone in a folder of its own, without its proj.db.
    const std::string solo = root + "/solo";
    ASSERT_TRUE(std::filesystem::create_directory(solo));
    for (std::string& word : command) {
        if (word.ends_with(".exe")) {
            const std::string copy = solo + "/varnoke-convert.exe";
            std::filesystem::copy_file(word, copy);
            word = copy;
        }
    }
    Write("in.txt", kTable);
    const ProcessResult run = Run(kUtm32);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "varnoke-convert: --crs: cannot open proj.db, PROJ's database of "
                       "coordinate systems, in the program's folder \"" +
                           WindowsPath(solo) + "\"\n");
    EXPECT_EQ(Listing(), std::set<std::string>{"in.txt"});
    // Without --crs, the program needs no database.
    EXPECT_EQ(Run({"-x", "EAST", "-y", "NORTH", "in.txt", "out.shp"}).status, 0);
}

} // namespace
} // namespace varnoke::test
