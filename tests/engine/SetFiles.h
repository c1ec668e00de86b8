// The files of an output set, made for a test.
#pragma once

#include <gtest/gtest.h>

#include "files/OutputSet.h"

namespace varnoke::test {

inline constexpr SetFile kAllSetFiles[] = {SetFile::Shp, SetFile::Shx, SetFile::Dbf,
                                           SetFile::Cpg, SetFile::Prj, SetFile::Log};

// Makes every file of `set`, each holding its own name.
inline void MakeAll(OutputSet& set) {
    for (const SetFile file : kAllSetFiles) {
        const sys::NativeFile fd = set.Make(file);
        ASSERT_NE(fd, sys::kNoFile) << set.Name(file);
        const std::string& name = set.Name(file);
        ASSERT_TRUE(sys::WriteFully(fd, name.data(), name.size(), 0)) << name;
    }
}

} // namespace varnoke::test
