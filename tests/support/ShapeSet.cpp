/*
 * Opens the .shp and .dbf of a set, copies what they hold into a ShapeSet and closes both again.
 * ReadShapeSet leads: ReadShapes fills in the shapes, ReadTable the columns, values and code page,
 * and IndexRecords works out the .shx count from the file's size alone. RecordCountsAgree and
 * ColumnValues then need only the filled set.
 */
#include "ShapeSet.h"

#include <filesystem>

namespace varnoke::test {
namespace {

long IndexRecords(const std::string& path) {
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    // The size is unsigned, so it must be known to reach 100 before 100 is taken off. 124 bytes
    // give 3 records; 128 leave a remainder of 4 and give -1.
    if (failed || size < 100 || (size - 100) % 8 != 0) {
        return -1;
    }
    return static_cast<long>((size - 100) / 8);
}

void ReadShapes(SHPHandle shapes, const ReadOptions& options, ShapeSet& set) {
    SHPGetInfo(shapes, &set.shapes, &set.shapeType, nullptr, nullptr);
    for (int i = 0; options.points && i < set.shapes; ++i) {
        SHPObject* object = SHPReadObject(shapes, i);
        // A shape that cannot be read or has another number of vertices adds no point, so `points`
        // can be shorter than `shapes`.
        if (object != nullptr && object->nVertices == 1) {
            set.points.push_back({object->padfX[0], object->padfY[0]});
        }
        SHPDestroyObject(object);
    }
}

void ReadTable(DBFHandle table, const ReadOptions& options, ShapeSet& set) {
    const int fields = DBFGetFieldCount(table);
    for (int c = 0; c < fields; ++c) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        const DBFFieldType type = DBFGetFieldInfo(table, c, name, &width, &decimals);
        set.columns.push_back({name, type, DBFGetNativeFieldType(table, c), width, decimals});
    }
    set.records = DBFGetRecordCount(table);
    for (int r = 0; options.values && r < set.records; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < fields; ++c) {
            const char* value = DBFReadStringAttribute(table, r, c);
            // A std::string cannot be made from a null pointer, so a null value is stored as empty
            // text.
            row.emplace_back(value != nullptr ? value : "");
        }
        set.values.push_back(std::move(row));
    }
    if (const char* codePage = DBFGetCodePage(table)) {
        set.codePage = codePage;
    }
}

} // namespace

ShapeSet ReadShapeSet(const std::string& base, const ReadOptions& options) {
    ShapeSet set;
    SHPHandle shapes = SHPOpen((base + ".shp").c_str(), "rb");
    DBFHandle table = DBFOpen((base + ".dbf").c_str(), "rb");
    if (shapes != nullptr && table != nullptr) {
        set.opened = true;
        ReadShapes(shapes, options, set);
        ReadTable(table, options, set);
        set.indexRecords = IndexRecords(base + ".shx");
    }
    if (shapes != nullptr) {
        SHPClose(shapes);
    }
    if (table != nullptr) {
        DBFClose(table);
    }
    return set;
}

bool RecordCountsAgree(const ShapeSet& set) {
    // Without `opened`, a set that was never read would agree, since its three counts all start at
    // -1.
    return set.opened && set.shapes == set.records && set.indexRecords == set.shapes;
}

std::vector<std::string> ColumnValues(const ShapeSet& set, std::size_t column) {
    std::vector<std::string> values;
    for (const auto& row : set.values) {
        // `column` must be below the number of columns. A set read without values gives an empty
        // result.
        values.push_back(row[column]);
    }
    return values;
}

} // namespace varnoke::test
