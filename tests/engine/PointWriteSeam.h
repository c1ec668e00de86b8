// The shapefile library's point write, as a test makes it refuse: a test
// executable that links the seam's source takes every SHPWriteObject call of
// the engine through it.
#pragma once

namespace varnoke::test {

// From the `first` call on (0 is the first), the point write refuses as
// the library does when a .shp would pass its size limit or its memory runs
// out: it returns -1 and writes nothing. -1 lets every call through.
void RefusePointWritesFrom(long first);

} // namespace varnoke::test
