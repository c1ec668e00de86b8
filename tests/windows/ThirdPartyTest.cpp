// The third-party libraries the Windows build makes from the bundle, used as
// the program uses them: shapelib writes a point set and reads it back with
// the digits the Linux build writes, and PROJ finds the proj.db that the
// build puts beside the programs.
#include <gtest/gtest.h>
#include <proj.h>
#include <shapefil.h>

#include <filesystem>
#include <string>

// Offsets past 4 GB: a set may grow beyond what 32 bits address.
static_assert(sizeof(SAOffset) == 8, "shapelib's file offsets must be 64-bit");

namespace {

std::filesystem::path programFolder;

class ThirdPartyTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() / ("varnoke-" + std::string(info->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(ThirdPartyTest, ShapelibWritesNumbersWithGlibcDigits) {
    // A double printed with more digits than it holds: glibc and mingw print
    // the binary value's exact digits (where Windows' own C runtime would pad
    // with zeros after 17; windows.MingwNumberFormatting checks that it is
    // not the one called).
    struct Case {
        double value;
        int width, decimals;
        const char* text;
    };
    const Case cases[] = {
        {1234567890.12345678, 19, 8, "1234567890.12345672"},
        {37.5665, 18, 8, "37.56650000"},
        {-0.5, 18, 8, "-0.50000000"},
        {126.978, 18, 0, "127"},
    };
    const std::string base = (folder / "points").string();
    SHPHandle shp = SHPCreate(base.c_str(), SHPT_POINT);
    DBFHandle dbf = DBFCreate(base.c_str());
    ASSERT_NE(shp, nullptr);
    ASSERT_NE(dbf, nullptr);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const std::string name = "N" + std::to_string(i);
        ASSERT_EQ(DBFAddField(dbf, name.c_str(), FTDouble, cases[i].width, cases[i].decimals), i);
    }
    const double x = 126.978, y = 37.5665;
    SHPObject* point = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
    ASSERT_EQ(SHPWriteObject(shp, -1, point), 0);
    SHPDestroyObject(point);
    for (int i = 0; i < int(std::size(cases)); ++i)
        DBFWriteDoubleAttribute(dbf, 0, i, cases[i].value);
    SHPClose(shp);
    DBFClose(dbf);

    shp = SHPOpen(base.c_str(), "rb");
    dbf = DBFOpen(base.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    ASSERT_NE(dbf, nullptr);
    point = SHPReadObject(shp, 0);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->padfX[0], x);
    EXPECT_EQ(point->padfY[0], y);
    SHPDestroyObject(point);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        std::string text = DBFReadStringAttribute(dbf, 0, i);
        text.erase(0, text.find_first_not_of(' '));
        EXPECT_EQ(text, cases[i].text) << "N" << cases[i].width << "." << cases[i].decimals;
    }
    SHPClose(shp);
    DBFClose(dbf);
}

TEST_F(ThirdPartyTest, ProjFindsItsDatabaseBesideTheProgram) {
    PJ_CONTEXT* context = proj_context_create();
    const std::string data = programFolder.string();
    const char* paths[] = {data.c_str()};
    proj_context_set_search_paths(context, 1, paths);
    PJ* crs = proj_create(context, "EPSG:5186");
    ASSERT_NE(crs, nullptr) << proj_context_errno_string(context, proj_context_errno(context));
    EXPECT_EQ(std::filesystem::path(proj_context_get_database_path(context)),
              programFolder / "proj.db");
    // PROJ 9.5's name; Debian's 9.1 has another.
    EXPECT_STREQ(proj_get_name(crs), "KGD2002 / Central Belt 2010");
    // The older ESRI name that the program writes in a .prj for it, which
    // Debian's PROJ 9.1 knows, is still this CRS to PROJ 9.5.
    PJ* older = proj_create(
        context, R"(PROJCS["Korea_2000_Korea_Central_Belt_2010",GEOGCS["GCS_Korea_2000",)"
                 R"(DATUM["D_Korea_2000",SPHEROID["GRS_1980",6378137.0,298.257222101]],)"
                 R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],)"
                 R"(PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",200000.0],)"
                 R"(PARAMETER["False_Northing",600000.0],PARAMETER["Central_Meridian",127.0],)"
                 R"(PARAMETER["Scale_Factor",1.0],PARAMETER["Latitude_Of_Origin",38.0],)"
                 R"(UNIT["Meter",1.0]])");
    ASSERT_NE(older, nullptr);
    int* confidence = nullptr;
    PJ_OBJ_LIST* found = proj_identify(context, older, "EPSG", nullptr, &confidence);
    ASSERT_NE(found, nullptr);
    ASSERT_GE(proj_list_get_count(found), 1);
    PJ* best = proj_list_get(context, found, 0);
    EXPECT_STREQ(proj_get_id_code(best, 0), "5186");
    EXPECT_GE(confidence[0], 70);
    proj_destroy(best);
    proj_int_list_destroy(confidence);
    proj_list_destroy(found);
    proj_destroy(older);
    PJ* wgs84 = proj_create(context, "EPSG:4326");
    ASSERT_NE(wgs84, nullptr);
    EXPECT_STREQ(proj_get_name(wgs84), "WGS 84");
    proj_destroy(wgs84);
    proj_destroy(crs);
    proj_context_destroy(context);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    programFolder = std::filesystem::absolute(argv[0]).parent_path();
    return RUN_ALL_TESTS();
}
