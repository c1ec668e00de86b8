// ResolveCrs in process: every form of CRS argument resolved to the ESRI WKT
// of the right CRS, every refusal with its words, nothing of PROJ's on
// standard error, and GDAL reading the written .prj as the CRS given.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <proj.h>
#include <shapefil.h>

#include "Crs.h"
#include "CrsSamples.h"
#include "FolderTest.h"
#include "OgrInfo.h"
#include "StderrToFile.h"
#include "System.h"

namespace varnoke::crs {
namespace {

using test::kUtm33Wkt2;
using test::ReadFile;

// Resolves CRS arguments through one fixture method, Resolve, which captures standard error around
// the call and hands the result to the tests. Three tables drive the parameterised suites:
// accepted arguments, compared with ESRI WKT and then resolved again from a written .prj; refused
// arguments, compared with their exact message; and arguments whose .prj is placed beside a
// one-point shapefile and checked in ogrinfo's report. Single tests between them cover the @FILE
// form, with its size limit, blank content and unreadable files. The tests share no state beyond
// the constants and tables, and their files are written to the fixture's folder.
class CrsTest : public test::FolderTest {
public:
    CrsTest() : FolderTest("varnoke-crs") {}

protected:
    void TearDown() override {
        // A file the test made unreadable goes with the folder.
        std::error_code ignored;
        // Runs before the base class's TearDown, which deals with the folder. The overload with an
        // error code doesn't throw when locked.prj does not exist, as in the tests that never make
        // one. The name must stay the same as in FileThatCannotBeReadIsRefused.
        std::filesystem::permissions(Path("locked.prj"), std::filesystem::perms::owner_all,
                                     ignored);
        FolderTest::TearDown();
    }

    // ResolveCrs with standard error sent to a file, which must stay empty:
    // PROJ's messages belong in the result, never on the terminal.
    CrsResolution Resolve(std::string_view argument) {
        const std::string errPath = Path("stderr");
        CrsResolution result;
        {
            // The inner block ends the life of this object, and with it the redirection, before
            // the file is read back below. ResolveCrs has to be called inside the block for its
            // output to be caught.
            const test::StderrToFile caught(errPath);
            // Without this check a redirection that failed could leave nothing in the file and let
            // the test for silence pass without proving anything.
            EXPECT_TRUE(caught.Redirected());
            result = ResolveCrs(argument);
        }
        EXPECT_EQ(ReadFile(errPath), "") << "printed while resolving " << argument;
        // Several tests call Resolve more than once, so each call leaves the folder without the
        // capture file.
        std::filesystem::remove(errPath);
        return result;
    }
};

// --- Accepted CRSs -------------------------------------------------------

// Korea 2000 / Central Belt 2010 as both builds write it: PROJ 9.5's
// database (the Windows build's) renamed it KGD2002_Central_Belt_2010, which
// programs on Debian's PROJ 9.1 do not identify, and keeps the name 9.1 has
// as its older ESRI name; the parameters are the same.
constexpr bool kProjNamesKgd2002 = PROJ_VERSION_MAJOR * 100 + PROJ_VERSION_MINOR >= 905;
// Serves as expected text and as input: the EsriWkt case resolves it and must get the same text
// back, and the survey.prj test reads it from a file.
const std::string kKorea2000CentralBelt2010 =
    std::string(R"(PROJCS["Korea_2000_Korea_Central_Belt_2010",GEOGCS["GCS_Korea_2000",)"
                R"(DATUM["D_Korea_2000",)") +
    R"(SPHEROID["GRS_1980",6378137.0,298.257222101]],)"
    R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],)"
    R"(PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",200000.0],)"
    R"(PARAMETER["False_Northing",600000.0],PARAMETER["Central_Meridian",127.0],)"
    R"(PARAMETER["Scale_Factor",1.0],PARAMETER["Latitude_Of_Origin",38.0],UNIT["Meter",1.0]])";

// The whole text for EPSG:4326 and for the name "wgs 84". In the compound case it is just the
// start, with a comma and the VERTCS part following it.
const std::string kWgs84 =
    R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],)"
    R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";

// ETRS89 / UTM zone 32N as GDAL writes WKT 1.
const std::string kUtm32Wkt1 =
    R"(PROJCS["ETRS89 / UTM zone 32N",GEOGCS["ETRS89",)"
    R"(DATUM["European_Terrestrial_Reference_System_1989",SPHEROID["GRS 1980",6378137,)"
    R"(298.257222101,AUTHORITY["EPSG","7019"]],AUTHORITY["EPSG","6258"]],)"
    R"(PRIMEM["Greenwich",0,AUTHORITY["EPSG","8901"]],)"
    R"(UNIT["degree",0.0174532925199433,AUTHORITY["EPSG","9122"]],AUTHORITY["EPSG","4258"]],)"
    R"(PROJECTION["Transverse_Mercator"],PARAMETER["latitude_of_origin",0],)"
    R"(PARAMETER["central_meridian",9],PARAMETER["scale_factor",0.9996],)"
    R"(PARAMETER["false_easting",500000],PARAMETER["false_northing",0],)"
    R"(UNIT["metre",1,AUTHORITY["EPSG","9001"]],AXIS["Easting",EAST],AXIS["Northing",NORTH],)"
    R"(AUTHORITY["EPSG","25832"]])";

// WGS 84 / UTM zone 52N in PROJJSON, without identifiers.
const std::string kUtm52Json = R"({
  "type": "ProjectedCRS",
  "name": "WGS 84 / UTM zone 52N",
  "base_crs": {
    "name": "WGS 84",
    "datum": {
      "type": "GeodeticReferenceFrame",
      "name": "World Geodetic System 1984",
      "ellipsoid": {"name": "WGS 84", "semi_major_axis": 6378137,
                    "inverse_flattening": 298.257223563}
    },
    "coordinate_system": {
      "subtype": "ellipsoidal",
      "axis": [
        {"name": "Geodetic latitude", "abbreviation": "Lat", "direction": "north",
         "unit": "degree"},
        {"name": "Geodetic longitude", "abbreviation": "Lon", "direction": "east",
         "unit": "degree"}
      ]
    }
  },
  "conversion": {
    "name": "UTM zone 52N",
    "method": {"name": "Transverse Mercator"},
    "parameters": [
      {"name": "Latitude of natural origin", "value": 0, "unit": "degree"},
      {"name": "Longitude of natural origin", "value": 129, "unit": "degree"},
      {"name": "Scale factor at natural origin", "value": 0.9996, "unit": "unity"},
      {"name": "False easting", "value": 500000, "unit": "metre"},
      {"name": "False northing", "value": 0, "unit": "metre"}
    ]
  },
  "coordinate_system": {
    "subtype": "Cartesian",
    "axis": [
      {"name": "Easting", "abbreviation": "E", "direction": "east", "unit": "metre"},
      {"name": "Northing", "abbreviation": "N", "direction": "north", "unit": "metre"}
    ]
  }
})";

// A local site grid.
const std::string kSiteGrid =
    R"(ENGCRS["Site grid",EDATUM["Site peg 1"],CS[Cartesian,2],AXIS["site east",east,ORDER[1]],)"
    R"(AXIS["site north",north,ORDER[2]],LENGTHUNIT["metre",1.0]])";

// What UTM zone 32N on GRS 1980 looks like in ESRI WKT, from a PROJ string.
const std::vector<std::string> kUtm32Grs80 = {
    R"(PROJCS["unknown",GEOGCS["GCS_unknown",)",
    R"(SPHEROID["GRS_1980",6378137.0,298.257222101])",
    R"(PROJECTION["Transverse_Mercator"])",
    R"(PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],)"
    R"(PARAMETER["Central_Meridian",9.0],PARAMETER["Scale_Factor",0.9996],)"
    R"(PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])",
};

// A row gives either `whole` or `prefix`. With both left empty the prefix check would pass on any
// text, since each string starts with the empty one. The default values let a row stop after the
// last member it needs.
struct AcceptCase {
    const char* name;
    std::string argument;
    // Takes precedence: when it is not empty, `prefix` is not looked at.
    std::string whole = {};             // the whole ESRI WKT, when given
    std::string prefix = {};            // how it starts, when `whole` is not given
    // Looked for one by one, whichever of the two members above is used; their order in the text
    // is not checked.
    std::vector<std::string> with = {}; // further parts it contains
    // Written as a .prj and read back it gives the same text. Not so for a
    // 3D geographic CRS, which PROJ names "WGS_1984_3D" and reads back as
    // "GCS_WGS_1984_3D": the same CRS.
    bool sameWhenReadBack = true;
};

// The rows copy strings such as kKorea2000CentralBelt2010 and kWgs84 while the program's globals
// are being initialised, so those constants must stay above this table. The UTM rows can be
// checked by hand: the central meridian is six times the zone less 183, which gives 9 for zone 32,
// 15 for zone 33 and 129 for zone 52. The three spellings of the zone 32 PROJ string, with
// +type=crs, without it and without plus signs, share one list of expected parts.
const AcceptCase kAcceptCases[] = {
    {"EpsgCode", "EPSG:5186", kKorea2000CentralBelt2010},
    {"EpsgCodeInLowerCase",
     "epsg:25832",
     "",
     R"(PROJCS["ETRS_1989_UTM_Zone_32N",GEOGCS["GCS_ETRS_1989",DATUM["D_ETRS_1989",)",
     {R"(PARAMETER["Central_Meridian",9.0],PARAMETER["Scale_Factor",0.9996])"}},
    {"EpsgCodeWithBlanksAround", " \tEPSG:5186\r\n", kKorea2000CentralBelt2010},
    {"GeographicCode", "EPSG:4326", kWgs84},
    {"Geographic3dCode",
     "EPSG:4979",
     "",
     R"(GEOGCS["WGS_1984_3D",DATUM["D_WGS_1984",)",
     {R"(UNIT["Degree",0.0174532925199433],LINUNIT["Meter",1.0]])"},
     false},
    {"EsriCode",
     "ESRI:102100",
     "",
     R"(PROJCS["WGS_1984_Web_Mercator_Auxiliary_Sphere",GEOGCS["GCS_WGS_1984",)",
     {R"(PROJECTION["Mercator_Auxiliary_Sphere"])"}},
    {"CompoundCode",
     "EPSG:7415",
     "",
     R"(PROJCS["RD_New",GEOGCS["GCS_Amersfoort",)",
     {R"(PROJECTION["Double_Stereographic"])",
      R"(UNIT["Meter",1.0]],VERTCS["NAP",VDATUM["Normaal_Amsterdams_Peil"],)"}},
    {"CompoundOfTwoCodes", "EPSG:4326+EPSG:5773", "", kWgs84 + R"(,VERTCS["EGM96_Geoid",)"},
    {"Urn", "urn:ogc:def:crs:EPSG::5186", kKorea2000CentralBelt2010},
    {"ExactName",
     "ETRS89 / UTM zone 32N",
     "",
     R"(PROJCS["ETRS_1989_UTM_Zone_32N",)",
     {R"(PARAMETER["Central_Meridian",9.0])"}},
    {"NameInOtherCase", "wgs 84", kWgs84},
    {"Wkt2",
     kUtm33Wkt2,
     "",
     R"(PROJCS["ETRS_1989_UTM_Zone_33N",GEOGCS["GCS_ETRS_1989",)",
     {R"(PARAMETER["Central_Meridian",15.0],PARAMETER["Scale_Factor",0.9996])"}},
    {"Wkt1",
     kUtm32Wkt1,
     "",
     R"(PROJCS["ETRS_1989_UTM_Zone_32N",GEOGCS["GCS_ETRS_1989",)",
     {R"(PARAMETER["Central_Meridian",9.0],PARAMETER["Scale_Factor",0.9996])"}},
    {"EsriWkt", kKorea2000CentralBelt2010, kKorea2000CentralBelt2010},
    {"ProjJson",
     kUtm52Json,
     "",
     R"(PROJCS["WGS_1984_UTM_Zone_52N",GEOGCS["GCS_WGS_1984",)",
     {R"(PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",129.0],)"}},
    {"ProjStringWithoutType", "+proj=utm +zone=32 +ellps=GRS80", "", kUtm32Grs80[0], kUtm32Grs80},
    {"ProjStringWithType", "+proj=utm +zone=32 +ellps=GRS80 +type=crs", "", kUtm32Grs80[0],
     kUtm32Grs80},
    {"ProjStringWithoutPlus", "proj=utm zone=32 ellps=GRS80", "", kUtm32Grs80[0], kUtm32Grs80},
    {"ProjStringSouthernZone",
     "+proj=utm +zone=52 +south +datum=WGS84",
     "",
     R"(PROJCS["unknown",GEOGCS["GCS_unknown",DATUM["D_WGS_1984",)",
     {R"(PARAMETER["False_Northing",10000000.0],PARAMETER["Central_Meridian",129.0],)"}},
    {"ProjStringGeographic", "+proj=longlat +datum=WGS84 +no_defs", "",
     R"(GEOGCS["GCS_unknown",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],)"},
    {"ProjStringWithDatumShift", // the shift has no place in ESRI WKT
     "+proj=longlat +ellps=GRS80 +towgs84=0,0,0", "",
     // PROJ 9.5 adds "_using_towgs84_0_0_0" and spells GRS_1980.
     R"(GEOGCS["GCS_unknown",DATUM["D_Unknown_based_on_GRS)"},
    {"EngineeringWkt2", kSiteGrid, "", R"(LOCAL_CS["Site grid",)"},
};

// Lets GoogleTest name the case in a failure instead of dumping the struct's bytes.
void PrintTo(const AcceptCase& c, std::ostream* os) {
    *os << c.name;
}

class CrsAcceptTest : public CrsTest, public ::testing::WithParamInterface<AcceptCase> {};

// Works in two passes: the argument is resolved and its text checked, then that text is written to
// a file and resolved again. The second pass shows that the text is itself a CRS that PROJ can
// read and not just a string that looks right.
TEST_P(CrsAcceptTest, GivesTheEsriWktOfThatCrs) {
    const AcceptCase& c = GetParam();
    const CrsResolution crs = Resolve(c.argument);
    // Stops the test on a refusal, whose empty text would make the checks below fail without
    // saying more than the error does.
    ASSERT_TRUE(crs.ok) << crs.error;
    EXPECT_EQ(crs.error, "");
    if (!c.whole.empty()) {
        EXPECT_EQ(crs.esriWkt, c.whole);
    } else {
        EXPECT_TRUE(crs.esriWkt.starts_with(c.prefix)) << crs.esriWkt;
    }
    for (const std::string& part : c.with) {
        EXPECT_NE(crs.esriWkt.find(part), std::string::npos) << part << "\nin " << crs.esriWkt;
    }
    EXPECT_EQ(crs.esriWkt.find_first_of("\r\n"), std::string::npos) << "not on one line";
    // Together with the check for line breaks this catches a text that was cut short or that
    // carries trailing blanks.
    EXPECT_TRUE(crs.esriWkt.ends_with("]")) << crs.esriWkt;

    // The text written as a .prj reads back, through @FILE, as the same CRS.
    const std::string prj = Write("out.prj", crs.esriWkt);
    // Write gives back the path of the file, so this takes the @FILE route with a path inside the
    // test folder.
    const CrsResolution again = Resolve("@" + prj);
    ASSERT_TRUE(again.ok) << again.error;
    if (c.sameWhenReadBack) {
        EXPECT_EQ(again.esriWkt, crs.esriWkt);
    } else {
        // Holds the name for the one row that sets sameWhenReadBack to false, Geographic3dCode. A
        // second row of that kind would need its own expected text here.
        EXPECT_TRUE(again.esriWkt.starts_with("GEOGCS[\"GCS_WGS_1984_3D\",")) << again.esriWkt;
    }
}

// The lambda makes each row's name part of the test's name, so names must be unique within the
// table and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Crs, CrsAcceptTest, ::testing::ValuesIn(kAcceptCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Refused arguments -----------------------------------------------------

const char kNotKnown[] = " is no CRS that PROJ knows; give an authority code such as EPSG:5186, "
                         "WKT, PROJJSON, a PROJ string or a CRS's exact name";

// The argument is passed to Resolve as it stands, and the error is the complete message, without
// the program's name that the command line puts before it.
struct RefuseCase {
    const char* name;
    std::string argument;
    std::string error;
};

// The NulByte row gives its length, 9 characters, the NUL and an x making 11; without it the
// string would end at the NUL and be the good code EPSG:5186. Raw strings that contain a
// parenthesis followed by a quote, as in "(1)" before a closing quote, use the delimiter ~ so that
// they don't end early. kProjNamesKgd2002 chooses the wording where PROJ's databases differ: PROJ
// 9.1 counts as 901 and 9.5 as 905, and from 905 on NRCAN joins the list of authorities and one
// datum has another name.
const RefuseCase kRefuseCases[] = {
    {"Empty", "", "no CRS is given"},
    {"Blank", " \t\r\n", "no CRS is given"},
    {"UnknownCode", "EPSG:999999", R"("EPSG:999999" names no CRS in PROJ's database)"},
    {"CodeThatIsNoNumber", "epsg:abc", R"("epsg:abc" names no CRS in PROJ's database)"},
    {"UnknownCodeInCompound", "EPSG:5186+999999",
     R"("EPSG:5186+999999" names no CRS in PROJ's database)"},
    {"UnknownAuthority", "FOO:1234",
     std::string(R"("FOO:1234" names an authority that PROJ does not know; it knows EPSG, ESRI, )"
                 "IAU_2015, IGNF, NKG, ") +
         (kProjNamesKgd2002 ? "NRCAN, " : "") + "OGC, PROJ"},
    {"Garbage", "garbage", std::string(R"("garbage")") + kNotKnown},
    {"NulByte", std::string("EPSG:5186\0x", 11),
     "the text holds a NUL byte, which no CRS text has"},
    {"BrokenWkt", R"(PROJCS["x")", R"(PROJ cannot read "PROJCS["x"" as a CRS: missing , or ])"},
    {"LongBrokenWkt", kUtm33Wkt2.substr(0, kUtm33Wkt2.size() - 1),
     "PROJ cannot read the WKT text as a CRS: missing ]"},
    {"WktWithoutDatum", R"(GEOGCS["x"])",
     R"(PROJ cannot read "GEOGCS["x"]" as a CRS: Missing DATUM or ENSEMBLE node)"},
    {"BadProjJson", R"({"type": "x"})",
     R"(PROJ cannot read "{"type": "x"}" as a CRS: Unsupported value of "type")"},
    {"BadUtmZone", "+proj=utm +zone=99",
     R"(PROJ cannot read "+proj=utm +zone=99" as a CRS: utm: Invalid value for zone)"},
    {"UnknownProjection", "+proj=nowhere +ellps=GRS80",
     R"(PROJ cannot read "+proj=nowhere +ellps=GRS80" as a CRS: Unknown projection)"},
    {"OldInitSyntax", "+init=epsg:4326",
     R"(PROJ cannot read "+init=epsg:4326" as a CRS: init=epsg:/init=IGNF: syntax not )"
     "supported in non-PROJ4 emulation mode"},
    {"DatumCode", "EPSG:6326",
     R"("EPSG:6326" is a datum ("World Geodetic System 1984") in PROJ's database, not a )"
     "coordinate reference system"},
    {"DatumUrn", "urn:ogc:def:datum:EPSG::6737",
     std::string(R"("urn:ogc:def:datum:EPSG::6737" is a datum ()") +
         (kProjNamesKgd2002 ? "\"Korean Geodetic Datum 2002\"" : "\"Geocentric datum of Korea\"") +
         "), not a "
         "coordinate reference system"},
    {"DatumWkt", R"(DATUM["World Geodetic System 1984",ELLIPSOID["WGS 84",6378137,298.257223563]])",
     R"(the WKT text is a datum ("World Geodetic System 1984"), not a coordinate reference )"
     "system"},
    {"EllipsoidCode", "EPSG:7019",
     R"("EPSG:7019" is an ellipsoid ("GRS 1980") in PROJ's database, not a coordinate )"
     "reference system"},
    {"TransformationCode", "EPSG:1671",
     R"~("EPSG:1671" is a transformation ("RGF93 v1 to WGS 84 (1)") in PROJ's database, not )~"
     "a coordinate reference system"},
    {"TransformationUrn", "urn:ogc:def:coordinateOperation:EPSG::1671",
     R"~("urn:ogc:def:coordinateOperation:EPSG::1671" is a transformation ("RGF93 v1 to WGS )~"
     R"~(84 (1)"), not a coordinate reference system)~"},
    {"ConversionCode", "EPSG:16032",
     R"("EPSG:16032" is a conversion ("UTM zone 32N") in PROJ's database, not a coordinate )"
     "reference system"},
    {"ConversionName", "UTM zone 32N",
     R"("UTM zone 32N" is a conversion ("UTM zone 32N"), not a coordinate reference system)"},
    {"Pipeline", "+proj=pipeline +step +proj=utm +zone=32",
     R"("+proj=pipeline +step +proj=utm +zone=32" is a coordinate operation, not a )"
     "coordinate reference system"},
    {"MisspeltName", "ETRS89 / UTM zone 3",
     R"("ETRS89 / UTM zone 3" is not the exact name of a CRS; the closest PROJ knows is )"
     R"~("ETRS89 / UTM zone 33N (N-E)" (EPSG:3045))~"},
    {"VerticalCrs", "EPSG:5703",
     R"("EPSG:5703" is a vertical CRS ("NAVD88 height"), which has no horizontal axes for X )"
     "and Y"},
    {"TemporalCrs",
     R"(TIMECRS["GPS milliseconds",TDATUM["GPS time origin",TIMEORIGIN[1980-01-01T00:00:00.0Z]],)"
     R"~(CS[TemporalCount,1],AXIS["(T)",future,TIMEUNIT["millisecond (ms)",0.001]]])~",
     R"(the WKT text is a temporal CRS ("GPS milliseconds"), which has no horizontal axes for )"
     "X and Y"},
    {"GeocentricCrs", "EPSG:4978",
     R"("EPSG:4978" is a geocentric CRS ("WGS 84") that has no ESRI WKT form, the form a .prj )"
     "file holds (PROJ: Geocentric CRS not supported in WKT1_ESRI)"},
    {"RotatedPole", "+proj=ob_tran +o_proj=longlat +o_lon_p=-162 +o_lat_p=39.25 +lon_0=180",
     "the PROJ string is a geographic CRS that has no ESRI WKT form, the form a .prj file "
     "holds (PROJ: DerivedGeographicCRS can only be exported to WKT2)"},
    {"AtWithoutFile", "@", R"("@" is not followed by a file name)"},
};

// Gives a failing refusal its name in the output, as the PrintTo for AcceptCase does.
void PrintTo(const RefuseCase& c, std::ostream* os) {
    *os << c.name;
}

class CrsRefuseTest : public CrsTest, public ::testing::WithParamInterface<RefuseCase> {};

TEST_P(CrsRefuseTest, SaysWhyInPlainWords) {
    const RefuseCase& c = GetParam();
    const CrsResolution crs = Resolve(c.argument);
    EXPECT_FALSE(crs.ok);
    // Compares the whole message. Parts of it, such as "missing ]", are PROJ's own words, so a
    // PROJ that phrases them differently shows up here.
    EXPECT_EQ(crs.error, c.error);
    // A refusal leaves no text behind, so a caller can't mistake a partial result for a CRS.
    EXPECT_EQ(crs.esriWkt, "");
}

INSTANTIATE_TEST_SUITE_P(Crs, CrsRefuseTest, ::testing::ValuesIn(kRefuseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- @FILE -----------------------------------------------------------------

TEST_F(CrsTest, FileAsAnotherProgramWritesIt) {
    // A byte-order mark, CR LF line ends and a last line end, as some
    // Windows programs write a .prj.
    const std::string prj =
        Write("survey.prj", "\xEF\xBB\xBF" + kKorea2000CentralBelt2010 + "\r\n");
    // The expected text has neither the byte-order mark nor the line end, so both must be dropped
    // before PROJ's answer is formed.
    const CrsResolution crs = Resolve("@" + prj);
    ASSERT_TRUE(crs.ok) << crs.error;
    EXPECT_EQ(crs.esriWkt, kKorea2000CentralBelt2010);
}

TEST_F(CrsTest, FileWithMultiLineWkt2OrACode) {
    // The definition runs over many lines, so a reader that stopped at the first line end would
    // fail here.
    const CrsResolution wkt = Resolve("@" + Write("utm33.wkt", kUtm33Wkt2 + "\n"));
    ASSERT_TRUE(wkt.ok) << wkt.error;
    EXPECT_TRUE(wkt.esriWkt.starts_with(R"(PROJCS["ETRS_1989_UTM_Zone_33N",)")) << wkt.esriWkt;

    // What a file holds need not be WKT: a code is looked up just as it is when given directly,
    // and the line end after it does no harm.
    const CrsResolution code = Resolve("@" + Write("code.txt", "EPSG:5186\n"));
    ASSERT_TRUE(code.ok) << code.error;
    EXPECT_EQ(code.esriWkt, kKorea2000CentralBelt2010);
}

TEST_F(CrsTest, FileOfOneMegabyteIsReadAndOneByteMoreIsRefused) {
    std::string content = "EPSG:5186";
    // Pads the nine characters of the code with blanks to 1,048,576 bytes, the largest size that
    // is still read. The blanks are trimmed like those around an argument.
    content.resize(1024 * 1024, ' ');
    const CrsResolution fits = Resolve("@" + Write("full.prj", content));
    ASSERT_TRUE(fits.ok) << fits.error;
    EXPECT_EQ(fits.esriWkt, kKorea2000CentralBelt2010);

    // One more blank makes 1,048,577 bytes. The content would still name a good CRS, so its size
    // is the sole reason for the refusal.
    const std::string big = Write("big.prj", content + " ");
    const CrsResolution over = Resolve("@" + big);
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, '"' + big + "\" is larger than 1 MB, which no CRS definition is");
}

TEST_F(CrsTest, FileThatIsMissingEmptyOrNoFileIsRefused) {
    ASSERT_TRUE(std::filesystem::create_directory(Path("folder.prj")));
    const bool haveFifo = test::MakeFifo(Path("pipe.prj"));
    // A FIFO that could not be made is accepted only when Unsupported gives a reason for it;
    // otherwise the setup itself has failed.
    ASSERT_TRUE(haveFifo || !test::Unsupported("MakeFifo").empty()) << "cannot make a FIFO";
    Write("empty.prj", "");
    // A byte-order mark followed by blanks and line ends counts as an empty file, not as unknown
    // text.
    Write("blank.prj", "\xEF\xBB\xBF \r\n\t\n");
    Write("garbage.prj", "garbage\n");
    Write("datum.prj", "EPSG:6326");
    // Dropping the last character removes the bracket that closes PROJCRS, which gives the
    // "missing ]" expected further down.
    Write("broken.prj", kUtm33Wkt2.substr(0, kUtm33Wkt2.size() - 1));
    // The length of 10 keeps the NUL after the nine characters of the code; a plain literal would
    // lose it.
    Write("zero.prj", std::string("EPSG:5186\0", 10));

    // Each error starts with the quote that closes the path, because the loop puts the opening
    // quote and the path before it.
    const struct {
        const char* name;
        std::string error; // after the quoted path
    } cases[] = {
        {"missing.prj", "\" does not exist"},
        {"folder.prj", "\" is a folder, not a file"},
        {"pipe.prj", "\" is not a regular file"}, // refused without waiting for a writer
        {"empty.prj", "\" is empty"},
        {"blank.prj", "\" is empty"},
        // Not "nul.prj": Windows takes that name for its null device.
        {"zero.prj", "\" holds a NUL byte, which no CRS text has"},
    };
    for (const auto& c : cases) {
        if (!haveFifo && std::string_view(c.name) == "pipe.prj") {
            continue; // a system without FIFOs
        }
        // missing.prj is the one name in the table that was not created above, FIFOs aside.
        const CrsResolution crs = Resolve("@" + Path(c.name));
        EXPECT_FALSE(crs.ok) << c.name;
        EXPECT_EQ(crs.error, '"' + Path(c.name) + c.error);
        EXPECT_EQ(crs.esriWkt, "");
    }

    // What the file holds is refused with the file named.
    EXPECT_EQ(Resolve("@" + Path("garbage.prj")).error,
              "\"garbage\" in \"" + Path("garbage.prj") + '"' + kNotKnown);
    // A code found in the file is quoted and the file named after it, whereas the broken WKT below
    // is not quoted, just called the WKT text in that file.
    EXPECT_EQ(Resolve("@" + Path("datum.prj")).error,
              "\"EPSG:6326\" in \"" + Path("datum.prj") +
                  "\" is a datum (\"World Geodetic System 1984\") in PROJ's database, not a "
                  "coordinate reference system");
    EXPECT_EQ(Resolve("@" + Path("broken.prj")).error, "PROJ cannot read the WKT text in \"" +
                                                           Path("broken.prj") +
                                                           "\" as a CRS: missing ]");
    // A file name is taken as written: "@ x" names the file " x".
    EXPECT_EQ(Resolve("@ missing.prj").error, "\" missing.prj\" does not exist");
}

TEST_F(CrsTest, FileThatCannotBeReadIsRefused) {
    if (test::RunningAsRoot()) {
        GTEST_SKIP() << "root reads a file without read permission";
    }
    const std::string path = Write("locked.prj", "EPSG:5186");
    // Mode 0 takes all permissions away. If that fails, the test is skipped when Unsupported gives
    // a reason and fails when it gives none.
    if (!test::SetMode(path, 0)) {
        const std::string why = test::Unsupported("SetMode");
        ASSERT_FALSE(why.empty()) << "cannot take the read permission away";
        GTEST_SKIP() << why;
    }
    const CrsResolution crs = Resolve("@" + path);
    EXPECT_FALSE(crs.ok);
    // Ends with the system's own words for the failure, so a missing permission is told apart from
    // a missing file.
    EXPECT_EQ(crs.error, "cannot read \"" + path + "\": Permission denied");
}

// --- GDAL reads the .prj as the CRS given ----------------------------------

struct GdalCase {
    const char* name;
    std::string argument;
    std::string crs; // the first line of the CRS that ogrinfo reports
    // An ID that starts with a line break and four blanks and ends with "]]" and a line break is
    // the last element directly under the CRS, so an ID nested deeper doesn't match. The
    // ProjString row has no such ID to look for and checks its conversion's instead.
    std::vector<std::string> with;
    // Gives, for X and then Y, the number of the CRS axis that each belongs to: "2,1" means that X
    // is the second axis. The compound CRS has a third entry for its height.
    std::string axes; // ogrinfo's "Data axis to CRS axis mapping"
};

// The codes expected here are matched by GDAL. The ESRI text for EPSG:5186 holds no code, and
// kUtm33Wkt2 is given without one, yet both are reported with their EPSG numbers. ESRI:102100
// comes back as EPSG:3857 for the same reason.
const GdalCase kGdalCases[] = {
    // Korea 2000 / Central Belt 2010 has its axes northing, easting: the
    // shapefile's X is its second axis.
    {"EpsgProjected",
     "EPSG:5186",
     R"(PROJCRS["Korea 2000 / Central Belt 2010",)",
     {"\n    ID[\"EPSG\",5186]]\n", R"(PARAMETER["False northing",600000,)",
      R"(PARAMETER["Longitude of natural origin",127,)"},
     "2,1"},
    {"EpsgUtm",
     "EPSG:25832",
     R"(PROJCRS["ETRS89 / UTM zone 32N",)",
     {"\n    ID[\"EPSG\",25832]]\n"},
     "1,2"},
    // Latitude, longitude in EPSG's order: X is the longitude.
    {"EpsgGeographic", "EPSG:4326", R"(GEOGCRS["WGS 84",)", {"\n    ID[\"EPSG\",4326]]\n"}, "2,1"},
    {"EsriCode",
     "ESRI:102100",
     R"(PROJCRS["WGS 84 / Pseudo-Mercator",)",
     {"\n    ID[\"EPSG\",3857]]\n"},
     "1,2"},
    {"Compound",
     "EPSG:7415",
     R"(COMPOUNDCRS["Amersfoort / RD New + NAP height",)",
     {"\n    ID[\"EPSG\",7415]]\n"},
     "1,2,3"},
    {"Wkt2",
     kUtm33Wkt2,
     R"(PROJCRS["ETRS89 / UTM zone 33N",)",
     {"\n    ID[\"EPSG\",25833]]\n"},
     "1,2"},
    {"ProjString",
     "+proj=utm +zone=32 +ellps=GRS80",
     R"(PROJCRS["unknown",)",
     {R"(ELLIPSOID["GRS 1980",6378137,298.257222101,)", R"(CONVERSION["UTM zone 32N",)",
      "ID[\"EPSG\",16032]]"},
     "1,2"},
};

void PrintTo(const GdalCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds to the fixture what GDAL needs before it can report a CRS: a layer for the .prj to belong
// to.
class CrsGdalTest : public CrsTest, public ::testing::WithParamInterface<GdalCase> {
protected:
    // A shapefile of one point, written with shapelib.
    void WritePointSet(const std::string& base) {
        SHPHandle shapes = SHPCreate((base + ".shp").c_str(), SHPT_POINT);
        // Leaves just this helper, not the test that called it, which then goes on and fails at a
        // later step.
        ASSERT_NE(shapes, nullptr);
        // The false easting and false northing of EPSG:5186, so the point is that CRS's origin.
        // The other rows use the same point, as the checks look at the CRS and not at the
        // coordinates.
        double x = 200000;
        double y = 600000;
        SHPObject* point = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
        // An index of -1 appends the shape; shapelib returns the index it was given, 0 for the
        // first.
        EXPECT_EQ(SHPWriteObject(shapes, -1, point), 0);
        // The object belongs to the caller, also after it has been written, and must be released
        // with shapelib's own function.
        SHPDestroyObject(point);
        // Closing brings the file's header up to date, so it has to happen before ogrinfo opens
        // the set.
        SHPClose(shapes);
        DBFHandle table = DBFCreate((base + ".dbf").c_str());
        ASSERT_NE(table, nullptr);
        // Returns the index of the new field, 0 for the first; the write below uses that index.
        EXPECT_EQ(DBFAddField(table, "ID", FTInteger, 10, 0), 0);
        // Writes the value 1 to field 0 of record 0, which creates the record that goes with the
        // single shape.
        EXPECT_TRUE(DBFWriteIntegerAttribute(table, 0, 0, 1));
        DBFClose(table);
    }

    // ogrinfo's summary of the layer.
    std::string OgrInfo(const std::string& shp) {
        const test::OgrInfoRun run = test::RunOgrInfo({"-so", "-al"}, shp, Path("ogrinfo.out"));
        // An ASSERT cannot be used in a function that returns a value, so a failed run is recorded
        // here and its output still goes back to the caller.
        EXPECT_TRUE(run.ok) << "ogrinfo failed:\n" << run.output;
        return run.output;
    }
};

TEST_P(CrsGdalTest, OgrInfoReportsTheCrsGiven) {
    if (!test::HaveOgrInfo()) {
        GTEST_SKIP() << "no ogrinfo to run: gdal-bin or coreutils is not installed, or this is "
                        "the Windows build, whose .prj files are compared byte for byte instead";
    }
    const GdalCase& c = GetParam();
    const CrsResolution crs = Resolve(c.argument);
    ASSERT_TRUE(crs.ok) << crs.error;
    const std::string base = Path("wells");
    WritePointSet(base);
    // Must have the same base name as the shapefile, "wells", because that is how GDAL finds the
    // .prj of a set.
    Write("wells.prj", crs.esriWkt);

    const std::string info = OgrInfo(base + ".shp");
    const std::string head = "\nLayer SRS WKT:\n";
    const std::size_t at = info.find(head);
    // Stops here if the heading is absent, since the position is used to cut the text out in the
    // next step.
    ASSERT_NE(at, std::string::npos) << info;
    // Compares just as many characters as the case gives. Those end with the comma after the name,
    // so a longer name with the same start doesn't pass.
    EXPECT_EQ(info.substr(at + head.size(), c.crs.size()), c.crs) << info;
    for (const std::string& part : c.with) {
        EXPECT_NE(info.find(part), std::string::npos) << part << "\nin " << info;
    }
    // The line break after the numbers matters: without it the expected "1,2" would also be found
    // in "1,2,3".
    EXPECT_NE(info.find("\nData axis to CRS axis mapping: " + c.axes + "\n"), std::string::npos)
        << info;
}

INSTANTIATE_TEST_SUITE_P(Crs, CrsGdalTest, ::testing::ValuesIn(kGdalCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varnoke::crs
