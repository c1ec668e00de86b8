// A coordinate reference system that the tests of both the CRS module and
// varnoke-convert --crs write out in full.
#pragma once

#include <string>

namespace varnoke::test {

// ETRS89 / UTM zone 33N in WKT 2, without identifiers: PROJ reads the
// definition itself, with no database code to look up.
inline const std::string kUtm33Wkt2 = R"(PROJCRS["ETRS89 / UTM zone 33N",
    BASEGEOGCRS["ETRS89",
        DATUM["European Terrestrial Reference System 1989",
            ELLIPSOID["GRS 1980",6378137,298.257222101]]],
    CONVERSION["UTM zone 33N",
        METHOD["Transverse Mercator"],
        PARAMETER["Latitude of natural origin",0],
        PARAMETER["Longitude of natural origin",15],
        PARAMETER["Scale factor at natural origin",0.9996],
        PARAMETER["False easting",500000],
        PARAMETER["False northing",0]],
    CS[Cartesian,2],
        AXIS["easting",east],
        AXIS["northing",north],
        LENGTHUNIT["metre",1]])";

} // namespace varnoke::test
