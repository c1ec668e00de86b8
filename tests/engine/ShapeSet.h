// Reads a written shapefile set back through the library's reading side.
#pragma once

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
    DBFFieldType type;
    int width;
    int decimals;
    bool operator==(const Column&) const = default;
};

inline void PrintTo(const Column& c, std::ostream* os) {
    *os << c.name << " type " << c.type << " " << c.width << "." << c.decimals;
}
inline void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

struct ShapeSet {
    bool opened = false;
    int shapeType = 0;
    std::vector<Point> points;
    std::vector<Column> columns;
    int records = 0;
    // Each record's values as the library reads them back as text.
    std::vector<std::vector<std::string>> values;
};

// `base` is the path without extension (base.shp, base.dbf).
ShapeSet ReadShapeSet(const std::string& base);

} // namespace varnoke::test
