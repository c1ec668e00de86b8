// The names an ESRI WKT gives its coordinate system, datum and geographic
// system, as the older releases of PROJ's database and the readers built on
// them know them.
#pragma once

#include <string>

namespace varnoke::crs {

// `esriWkt` with each PROJCS, GEOGCS and DATUM name that PROJ's database at
// `database` (proj.db) keeps one older ESRI name for replaced by that name:
// newer databases renamed some ("KGD2002_Central_Belt_2010" was
// "Korea_2000_Korea_Central_Belt_2010"), and programs on an older PROJ
// identify only the older name. A name without exactly one older name, or a
// database that cannot be read, leaves the text as it is.
std::string WithOlderEsriNames(const std::string& esriWkt, const char* database);

} // namespace varnoke::crs
