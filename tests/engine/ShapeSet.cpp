/*
 * Loads base.shp and base.dbf into plain values, so a test can compare the set after both library
 * handles are closed. Unless both files open, the result keeps its defaults, with `opened` false.
 */
#include "ShapeSet.h"

namespace varnoke::test {

ShapeSet ReadShapeSet(const std::string& base) {
    ShapeSet set;
    SHPHandle shapes = SHPOpen((base + ".shp").c_str(), "rb");
    DBFHandle table = DBFOpen((base + ".dbf").c_str(), "rb");
    if (shapes == nullptr || table == nullptr) {
        if (shapes) {
            SHPClose(shapes);
        }
        if (table) {
            DBFClose(table);
        }
        return set;
    }
    set.opened = true;
    int count = 0;
    SHPGetInfo(shapes, &count, &set.shapeType, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        SHPObject* object = SHPReadObject(shapes, i);
        // Null shapes and objects with other than one vertex add no point, so an index into
        // `points` matches the record number only if none was skipped.
        if (object != nullptr && object->nVertices == 1) {
            set.points.push_back({object->padfX[0], object->padfY[0]});
        }
        SHPDestroyObject(object);
    }
    for (int c = 0; c < DBFGetFieldCount(table); ++c) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        const DBFFieldType type = DBFGetFieldInfo(table, c, name, &width, &decimals);
        set.columns.push_back({name, type, width, decimals});
    }
    set.records = DBFGetRecordCount(table);
    for (int r = 0; r < set.records; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < DBFGetFieldCount(table); ++c) {
            // The library returns its own buffer, reused by later reads, so the text is copied at
            // once.
            row.emplace_back(DBFReadStringAttribute(table, r, c));
        }
        set.values.push_back(row);
    }
    SHPClose(shapes);
    DBFClose(table);
    return set;
}

} // namespace varnoke::test
