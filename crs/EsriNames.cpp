#include "EsriNames.h"

#include <memory>
#include <string_view>
#include <vector>

#include <sqlite3.h>

namespace varnoke::crs {
namespace {

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The WKT keywords whose names are looked up, with the table of proj.db
// that holds such objects and the prefix PROJ puts before the name of an
// object that has no ESRI name of its own ("GCS_KGD2002" for the geographic
// CRS "KGD2002").
struct Keyword {
    std::string_view word;
    const char* table;
    std::string_view prefix;
};
constexpr Keyword kKeywords[] = {
    {"PROJCS[\"", "projected_crs", {}},
    {"GEOGCS[\"", "geodetic_crs", "GCS_"},
    {"DATUM[\"", "geodetic_datum", "D_"},
};

// The older ESRI names of the objects that PROJ writes as ?1: an ESRI
// object of that name, an object whose ESRI alias it is, or one without an
// ESRI alias whose own name, blanks as '_', is ?2 (the name without its
// prefix). The table's name is one of kKeywords', never the user's.
std::string QueryFor(const char* table) {
    const std::string t = table;
    return "SELECT DISTINCT old.alt_name FROM alias_name AS old WHERE old.table_name = '" + t +
           "' AND old.source = 'ESRI_OLD' AND (EXISTS (SELECT 1 FROM alias_name AS now WHERE "
           "now.table_name = old.table_name AND now.auth_name = old.auth_name AND now.code = "
           "old.code AND now.source = 'ESRI' AND now.alt_name = ?1) OR EXISTS (SELECT 1 FROM " +
           t +
           " AS object WHERE object.auth_name = old.auth_name AND object.code = old.code AND "
           "((object.auth_name = 'ESRI' AND object.name = ?1) OR (?2 <> '' AND "
           "replace(object.name, ' ', '_') = ?2 AND NOT EXISTS (SELECT 1 FROM alias_name AS esri "
           "WHERE esri.table_name = old.table_name AND esri.auth_name = old.auth_name AND "
           "esri.code = old.code AND esri.source = 'ESRI'))))) LIMIT 2";
}

// The one older name of `name`, or empty.
std::string OlderName(sqlite3* db, const Keyword& keyword, const std::string& name) {
    sqlite3_stmt* raw = nullptr;
    const std::string query = QueryFor(keyword.table);
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return {};
    }
    const Statement statement(raw);
    const std::string bare = !keyword.prefix.empty() && name.starts_with(keyword.prefix)
                                 ? name.substr(keyword.prefix.size())
                                 : std::string();
    sqlite3_bind_text(raw, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(raw, 2, bare.c_str(), static_cast<int>(bare.size()), SQLITE_TRANSIENT);
    std::vector<std::string> found;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(raw, 0);
        if (text != nullptr) {
            found.emplace_back(reinterpret_cast<const char*>(text));
        }
    }
    return found.size() == 1 && found[0] != name ? found[0] : std::string();
}

} // namespace

std::string WithOlderEsriNames(const std::string& esriWkt, const char* database) {
    if (database == nullptr) {
        return esriWkt;
    }
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(database, &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        return esriWkt;
    }
    const Database db(raw);
    std::string wkt = esriWkt;
    for (const Keyword& keyword : kKeywords) {
        for (std::size_t at = wkt.find(keyword.word); at != std::string::npos;
             at = wkt.find(keyword.word, at)) {
            const std::size_t start = at + keyword.word.size();
            const std::size_t end = wkt.find('"', start);
            if (end == std::string::npos) {
                break;
            }
            const std::string older = OlderName(raw, keyword, wkt.substr(start, end - start));
            if (!older.empty() && older.find('"') == std::string::npos) {
                wkt.replace(start, end - start, older);
            }
            at = start;
        }
    }
    return wkt;
}

} // namespace varnoke::crs
