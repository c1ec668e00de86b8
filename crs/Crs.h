// The coordinate reference system of the output: the user's --crs argument,
// resolved with PROJ into the ESRI WKT that a shapefile's .prj holds.
#pragma once

#include <string>
#include <string_view>

namespace varnoke::crs {

struct CrsResolution {
    bool ok = false;
    // The CRS as ESRI WKT 1 on one line, without a line end; empty unless ok.
    std::string esriWkt;
    // Why the argument was refused, in plain words for the user (PROJ's own
    // words where they help), starting in lower case without a final period;
    // empty when ok.
    std::string error;
    // Not ok because PROJ itself cannot work (its database cannot be opened),
    // whatever the argument: a failed run rather than a wrong command line.
    bool failed = false;
};

// Resolves `argument` into a horizontal coordinate reference system in its
// ESRI WKT form. The argument is anything PROJ reads as a CRS: an authority
// code ("EPSG:5186", "ESRI:102100", "epsg:25832", "EPSG:7415" for a compound
// CRS), WKT 1 or 2, PROJJSON, a PROJ string (starting with '+' or "proj=";
// "+type=crs" is added when it has no "type="), a CRS's exact name
// ("ETRS89 / UTM zone 32N"), or "@FILE" for one of these in a file, such as
// an existing .prj. Refused: text PROJ cannot read, an object that is not a
// CRS (a datum, an ellipsoid, a transformation, a PROJ pipeline), a CRS with
// no horizontal axes (vertical, temporal) and a CRS with no ESRI form
// (geocentric, derived geographic). PROJ never writes to the terminal.
CrsResolution ResolveCrs(std::string_view argument);

} // namespace varnoke::crs
