// Reads a written shapefile set back through the library's reading side:
// the one reader of every suite and of the fuzzer.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <shapefil.h>

namespace varnoke::test {

struct Point {
    double x;
    double y;
    bool operator==(const Point&) const = default;
};

struct Column {
    std::string name;
    DBFFieldType type; // as the library reads the column back
    char nativeType;   // as the table stores it: 'C', 'N', ...
    int width;
    int decimals;
    bool operator==(const Column&) const = default;
};

inline void PrintTo(const Column& c, std::ostream* os) {
    *os << c.name << " type " << c.type << " '" << c.nativeType << "' " << c.width << "."
        << c.decimals;
}
inline void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

struct ShapeSet {
    // base.shp with its index and base.dbf opened; when not, nothing else
    // is read.
    bool opened = false;
    int shapeType = 0;
    // The shapes the .shp says it holds.
    int shapes = -1;
    // The vertex of each shape that is one point, in order: as many as
    // `shapes` when every shape is a point.
    std::vector<Point> points;
    // The records of base.shx by its size past the 100-byte header; -1
    // when its size fits no whole number of records.
    long indexRecords = -1;
    std::vector<Column> columns;
    // The table's records.
    int records = -1;
    // Each record's values as the library reads them back as text.
    std::vector<std::vector<std::string>> values;
    // The code page the library sees for the table (its .cpg, else the
    // header's language driver as "LDID/n"); empty when none.
    std::string codePage;
};

struct ReadOptions {
    bool points = true; // read every shape
    bool values = true; // read every record's values
};
// Counts, columns and code page only: for large sets.
inline constexpr ReadOptions kCountsOnly{false, false};

// `base` is the path without extension (base.shp, base.shx, base.dbf).
ShapeSet ReadShapeSet(const std::string& base, const ReadOptions& options = {});

// The set opened, and its .shp, .shx and .dbf hold as many records each.
bool RecordCountsAgree(const ShapeSet& set);

// The values of column `column` of every record, in order.
std::vector<std::string> ColumnValues(const ShapeSet& set, std::size_t column);

} // namespace varnoke::test
