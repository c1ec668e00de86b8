// Appending point records to a new shape set, with their index entries
// written as they are, past the library's in-memory index.
//
// SHPWriteObject keeps every record's offset and size in two arrays that
// grow with the set, and SHPClose writes the .shx from them, through one
// more array of the index's size: memory in step with the number of
// points. A point record's place and size are known when it is written
// (28 bytes, at the end of the .shp), so PointAppender writes its index
// entry to the .shx at once, keeps the library's count, file size and
// bounds as SHPWriteObject keeps them, and at the end writes both files'
// headers as SHPWriteHeader does. The files are byte for byte those the
// library writes for the same points, but for one case: where the points
// before some other one are all at (0, 0), shapelib before 1.6 forgets them
// in the bounds; these bounds, as the library's later releases, hold them.
#pragma once

#include <cstddef>

#include <shapefil.h>

namespace varnoke {

class PointAppender {
public:
    // `shapes`: a point set fresh from SHPCreate (or SHPCreateLL), with no
    // shape written through the library.
    explicit PointAppender(SHPHandle shapes) : shapes_(shapes) {}

    // Appends `count` points, their x and y back to back at `xy`. False
    // when a write failed or the .shp would pass the 4 GB its offsets reach
    // (then none of them is written); the set is then not to be trusted.
    bool Append(const double* xy, std::size_t count);

    // Writes the headers of the .shp and the .shx, and leaves the library
    // nothing to write at its close. False when a write failed.
    bool Finish();

private:
    SHPHandle shapes_;
    bool placed_ = false; // the files are at their ends
};

} // namespace varnoke
