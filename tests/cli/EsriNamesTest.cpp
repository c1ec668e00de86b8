// The older ESRI names of a .prj's coordinate system, datum and geographic
// system, looked up in a database laid out as PROJ's proj.db.
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "EsriNames.h"
#include "FolderTest.h"

namespace varnoke::crs {
namespace {

class EsriNamesTest : public test::FolderTest {
protected:
    // A database with the tables and rows of proj.db that the names come from.
    std::string MakeDatabase() const {
        const std::string path = Path("proj.db");
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const char* sql =
            "CREATE TABLE alias_name (table_name TEXT, auth_name TEXT, code TEXT, alt_name TEXT, "
            "source TEXT);"
            "CREATE TABLE projected_crs (auth_name TEXT, code TEXT, name TEXT);"
            "CREATE TABLE geodetic_crs (auth_name TEXT, code TEXT, name TEXT);"
            "CREATE TABLE geodetic_datum (auth_name TEXT, code TEXT, name TEXT);"
            // An ESRI object renamed: its own name now, the older as an alias.
            "INSERT INTO projected_crs VALUES ('ESRI', '102082', 'KGD2002_Central_Belt_2010');"
            "INSERT INTO alias_name VALUES ('projected_crs', 'ESRI', '102082', "
            "'Korea_2000_Korea_Central_Belt_2010', 'ESRI_OLD');"
            // An EPSG object: its ESRI name and its older one are aliases.
            "INSERT INTO geodetic_datum VALUES ('EPSG', '6737', 'Korean Geodetic Datum 2002');"
            "INSERT INTO alias_name VALUES ('geodetic_datum', 'EPSG', '6737', "
            "'D_Korea_Geodetic_Datum_2002', 'ESRI');"
            "INSERT INTO alias_name VALUES ('geodetic_datum', 'EPSG', '6737', 'D_Korea_2000', "
            "'ESRI_OLD');"
            // An EPSG object without an ESRI alias, which PROJ writes as
            // "GCS_" and its name; two more objects of that name have no
            // older name.
            "INSERT INTO geodetic_crs VALUES ('EPSG', '4737', 'KGD2002');"
            "INSERT INTO geodetic_crs VALUES ('EPSG', '4926', 'KGD2002');"
            "INSERT INTO geodetic_crs VALUES ('EPSG', '4927', 'KGD2002');"
            "INSERT INTO alias_name VALUES ('geodetic_crs', 'EPSG', '4737', 'GCS_Korea_2000', "
            "'ESRI_OLD');"
            // An object with an ESRI alias is not found by its own name.
            "INSERT INTO geodetic_crs VALUES ('EPSG', '1', 'Old Island');"
            "INSERT INTO alias_name VALUES ('geodetic_crs', 'EPSG', '1', 'GCS_Island', 'ESRI');"
            "INSERT INTO alias_name VALUES ('geodetic_crs', 'EPSG', '1', 'GCS_Older_Island', "
            "'ESRI_OLD');"
            // Two older names: neither is taken.
            "INSERT INTO geodetic_datum VALUES ('ESRI', '106235', 'D_Piton_des_Neiges_Reunion');"
            "INSERT INTO alias_name VALUES ('geodetic_datum', 'ESRI', '106235', "
            "'D_Piton_des_Neiges', 'ESRI_OLD');"
            "INSERT INTO alias_name VALUES ('geodetic_datum', 'ESRI', '106235', 'D_Reunion', "
            "'ESRI_OLD');"
            // An older name of an object of another kind does not count.
            "INSERT INTO alias_name VALUES ('vertical_datum', 'ESRI', '1', 'D_Old_WGS', "
            "'ESRI_OLD');"
            "INSERT INTO alias_name VALUES ('vertical_datum', 'ESRI', '1', 'D_WGS_1984', 'ESRI');";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        return path;
    }
};

TEST_F(EsriNamesTest, TakesTheOneOlderNameOfEachNamedObject) {
    const std::string db = MakeDatabase();
    const struct {
        std::string wkt;
        std::string expected;
    } cases[] = {
        {R"(PROJCS["KGD2002_Central_Belt_2010",GEOGCS["GCS_KGD2002",)"
         R"(DATUM["D_Korea_Geodetic_Datum_2002",SPHEROID["GRS_1980",6378137.0,298.257222101]]]])",
         R"(PROJCS["Korea_2000_Korea_Central_Belt_2010",GEOGCS["GCS_Korea_2000",)"
         R"(DATUM["D_Korea_2000",SPHEROID["GRS_1980",6378137.0,298.257222101]]]])"},
        {R"(GEOGCS["GCS_KGD2002",DATUM["D_Piton_des_Neiges_Reunion",SPHEROID["x",1,2]]])",
         R"(GEOGCS["GCS_Korea_2000",DATUM["D_Piton_des_Neiges_Reunion",SPHEROID["x",1,2]]])"},
        {R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",1,2]]])",
         R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",1,2]]])"},
        {R"(GEOGCS["GCS_Old_Island",DATUM["D_x"]])", R"(GEOGCS["GCS_Old_Island",DATUM["D_x"]])"},
        {R"(GEOGCS["GCS_Island",DATUM["D_x"]])", R"(GEOGCS["GCS_Older_Island",DATUM["D_x"]])"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithOlderEsriNames(c.wkt, db.c_str()), c.expected);
    }
}

TEST_F(EsriNamesTest, LeavesTheTextAsItIsWithoutADatabase) {
    const std::string wkt = R"(GEOGCS["GCS_KGD2002",DATUM["D_Korea_Geodetic_Datum_2002"]])";
    EXPECT_EQ(WithOlderEsriNames(wkt, nullptr), wkt);
    EXPECT_EQ(WithOlderEsriNames(wkt, Path("missing.db").c_str()), wkt);
    test::WriteFile(Path("junk.db"), "not a database");
    EXPECT_EQ(WithOlderEsriNames(wkt, Path("junk.db").c_str()), wkt);
}

} // namespace
} // namespace varnoke::crs
