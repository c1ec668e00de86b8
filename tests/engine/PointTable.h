// The small point table of the output-set suites: a name and the two
// coordinates, one point a line.
#pragma once

#include <string>

#include <varnoke/engine.h>

#include "TempDir.h"

namespace varnoke::test {

// A header and `lines` points named `name`, at (i, -i).
inline std::string Table(int lines, const std::string& name) {
    std::string table = "NAME\tEAST\tNORTH\n";
    for (int i = 0; i < lines; ++i) {
        table += name + "\t" + std::to_string(i) + "\t-" + std::to_string(i) + "\n";
    }
    return table;
}

// Its columns: NAME a String, EAST the X and NORTH the Y.
inline FieldList Fields() {
    return MakeFields({{"NAME", "S"}, {"EAST", "X"}, {"NORTH", "Y"}});
}

} // namespace varnoke::test
