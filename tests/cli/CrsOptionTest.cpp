// varnoke-convert --crs: the set's .prj, read back by GDAL as the CRS given;
// every CRS that cannot be written is refused before anything is created.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConvertProcess.h"
#include "CrsSamples.h"
#include "OgrInfo.h"

namespace varnoke::test {
namespace {

// Runs the converter on a small two-row table and judges it by exit status, standard error and the
// files in the test folder. The GoodCrs rows go through a conversion whose .prj is then looked at
// through ogrinfo, while the BadCrs rows compare the folder's listing before and after a refused
// run. The single tests at the end cover a .prj that is already there, a run without the option,
// an input that has the .prj's own name, and --list. Input files have to be written before the
// converter is started.
const char kTable[] = "NAME\tEAST\tNORTH\nA\t200000\t500000\nB\t210000\t510000\n";

class CrsOptionTest : public ConvertTest {
protected:
    // Hands back the result unchecked, so that the accepted and the refused cases can share it.
    // The caller must have written in.txt first.
    ProcessResult Convert(const std::string& crs, const std::string& output = "out.shp") {
        return Run({"--crs", crs, "-x", "EAST", "-y", "NORTH", "in.txt", output});
    }
};

struct GoodCrs {
    const char* name;
    std::string argument; // "@" arguments name a file written first
    std::string fileContent;
    // In ogrinfo's report of the layer, for the sets of both builds.
    std::vector<std::string> gdalSays;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const GoodCrs& c, std::ostream* os) {
    *os << c.name;
}

class GoodCrsTest : public CrsOptionTest, public ::testing::WithParamInterface<GoodCrs> {};

TEST_P(GoodCrsTest, IsWrittenAsThePrjThatGdalReads) {
    const GoodCrs& c = GetParam();
    if (!test::HaveOgrInfo()) {
        GTEST_SKIP() << "ogrinfo (gdal-bin) or timeout (coreutils) is not installed";
    }
    Write("in.txt", kTable);
    if (!c.fileContent.empty()) {
        // Cutting off the first character turns "@korea.prj" into the file name "korea.prj". A
        // case with file content therefore needs an argument that starts with "@".
        Write(c.argument.substr(1), c.fileContent);
    }
    const ProcessResult run = Convert(c.argument);
    // Stops here on failure, as there would be no .prj worth reading.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string prj = ReadFile(Path("out.prj"));
    EXPECT_EQ(prj.find('\n'), std::string::npos) << prj; // one line
    const std::string info = OgrInfo({"-so", "-al"}, "out.shp");
    // ogrinfo prints "(unknown)" where the WKT would stand when a layer has no CRS.
    EXPECT_EQ(info.find("(unknown)"), std::string::npos) << info;
    for (const std::string& text : c.gdalSays) {
        EXPECT_NE(info.find(text), std::string::npos) << text << " in:\n" << info;
    }
}

const std::string kKorea = R"(PROJCRS["Korea 2000 / Central Belt 2010")";
const std::string kKoreaCode = R"(ID["EPSG",5186])";

INSTANTIATE_TEST_SUITE_P(
    Cli, GoodCrsTest,
    ::testing::Values(
        GoodCrs{"EpsgCode",
                "EPSG:5186",
                "",
                {kKorea, kKoreaCode, R"(PARAMETER["Longitude of natural origin",127)",
                 R"(PARAMETER["False northing",600000)"}},
        GoodCrs{"Wkt2", kUtm33Wkt2, "", {"UTM zone 33N", R"(ID["EPSG",25833])"}},
        GoodCrs{"ProjString",
                "+proj=utm +zone=32 +ellps=GRS80 +units=m",
                "",
                {R"(PROJCRS[)", "UTM zone 32N", R"(PARAMETER["Longitude of natural origin",9)"}},
        GoodCrs{"AtFile", "@korea.prj", "EPSG:5186\n", {kKorea, kKoreaCode}},
        GoodCrs{"Geographic", "EPSG:4326", "", {R"(GEOGCRS["WGS 84")", R"(ID["EPSG",4326])"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCrs {
    const char* name;
    std::string argument;
    std::string error; // after "varnoke-convert: --crs: "
};

void PrintTo(const BadCrs& c, std::ostream* os) {
    *os << c.name;
}

class BadCrsTest : public CrsOptionTest, public ::testing::WithParamInterface<BadCrs> {};

TEST_P(BadCrsTest, IsAUsageErrorAndCreatesNothing) {
    const BadCrs& c = GetParam();
    Write("in.txt", kTable);
    // Taken after in.txt is written, so the input belongs to both listings and a difference comes
    // from the run itself.
    const std::set<std::string> before = Listing();
    const ProcessResult run = Convert(c.argument);
    // Status 2 marks a usage error; the clash of file names further down ends with 1.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "varnoke-convert: --crs: " + c.error + "\nRun with --help for more information.\n");
    EXPECT_EQ(Listing(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, BadCrsTest,
    ::testing::Values(
        BadCrs{"UnknownCode", "EPSG:999999", R"("EPSG:999999" names no CRS in PROJ's database)"},
        BadCrs{"Garbage", "garbage",
               R"("garbage" is no CRS that PROJ knows; give an authority code such as )"
               "EPSG:5186, WKT, PROJJSON, a PROJ string or a CRS's exact name"},
        BadCrs{"MissingFile", "@missing.prj", R"("missing.prj" does not exist)"},
        BadCrs{"Datum", "EPSG:6326",
               R"("EPSG:6326" is a datum ("World Geodetic System 1984") in PROJ's database, )"
               "not a coordinate reference system"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrsOptionTest, AnOldPrjIsReplacedWithTheOptionAndLeftAloneWithout) {
    Write("in.txt", kTable);
    Write("out.prj", "an old coordinate system");
    // Leaves out --crs, so the text put into out.prj has to survive a successful conversion.
    ASSERT_EQ(Run({"-x", "EAST", "in.txt", "out.shp"}).status, 0);
    EXPECT_EQ(ReadFile(Path("out.prj")), "an old coordinate system");

    // A second base name gives the run with the option its own old .prj to replace.
    Write("new.prj", "an old coordinate system");
    ASSERT_EQ(Convert("EPSG:5186", "new.shp").status, 0);
    // By the name that Debian's PROJ 9.1 knows, on both builds (PROJ 9.5's
    // database, the Windows build's, keeps it as the older name).
    EXPECT_TRUE(
        ReadFile(Path("new.prj")).starts_with(R"(PROJCS["Korea_2000_Korea_Central_Belt_2010")"));
}

TEST_F(CrsOptionTest, NoPrjIsWrittenWithoutTheOption) {
    Write("in.txt", kTable);
    ASSERT_EQ(Run({"-x", "EAST", "in.txt", "out.shp"}).status, 0);
    // Compares the whole set of names, so an extra file fails the test just as a missing one does.
    EXPECT_EQ(Listing(), (std::set<std::string>{"in.txt", "out.shp", "out.shx", "out.dbf",
                                                "out.cpg", "out.LOG"}));
}

TEST_F(CrsOptionTest, TheInputIsNeverThePrjToBeWritten) {
    // The output out.shp implies out.prj, which is the input here. It holds a proper table, so the
    // clash of names is what stops the run.
    Write("out.prj", kTable);
    const std::set<std::string> before = Listing();
    const ProcessResult run = Run({"--crs", "EPSG:5186", "-x", "EAST", "out.prj", "out.shp"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "TXT file is the same as an output file.\n");
    EXPECT_EQ(Listing(), before);
    // The listing compares names alone; reading the file back shows that it was not truncated or
    // overwritten either.
    EXPECT_EQ(ReadFile(Path("out.prj")), kTable);
}

TEST_F(CrsOptionTest, ListTakesNoCrs) {
    Write("in.txt", kTable);
    // Both the CRS and the input are good ones, so the refusal comes from combining the option
    // with --list.
    const ProcessResult run = Run({"--list", "--crs", "EPSG:5186", "in.txt"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "varnoke-convert: --list takes INPUT alone\n"
                       "Run with --help for more information.\n");
}

} // namespace
} // namespace varnoke::test
