// The columns that the column options of varnoke-convert select, and the
// roles they give them. Pure: names and options in, fields or a reason out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <varnoke/engine.h>

namespace varnoke::cli {

// What a column option gives its column.
enum class ColumnRole {
    X,       // --x: the column holds X
    Y,       // --y: the column holds Y
    Integer, // --integer: stored as Integer
    Float,   // --float: stored as Float
    Skip,    // --skip: not exported
};

// The option's long name as messages write it: "--x", "--y", "--integer",
// "--float" or "--skip".
const char* OptionName(ColumnRole role);

// The column at `index` of `names` (0-based) as messages name it: its 1-based
// position and its name in quotes, as in column 3 "EASTING".
std::string ColumnLabel(const std::vector<std::string>& names, std::size_t index);

// One column option as given: its role and the column as the user wrote it,
// a name or a 1-based position.
struct ColumnRequest {
    ColumnRole role = ColumnRole::X;
    std::string column;

    bool operator==(const ColumnRequest&) const = default;
};

struct ColumnResolution {
    bool ok = false;
    // ok: the fields with the roles the options gave them.
    FieldList fields;
    // Not ok: why, for the user, naming the option and the column as written
    // ("--x EASTING: no column has this name, ...").
    std::string error;
};

// The fields of `loaded` with the roles that `requests` give them. `names`
// are the columns' names as the user sees and types them (UTF-8), one per
// field. A column is the column of that name, byte for byte, or else the
// column at that position (1 is the first). The requests are taken role by
// role, in the order of ColumnRole, and each role's in the order given.
// X and Y columns are Float; a column given to --x and --y is both; a column
// takes one type, and an X or Y column none.
ColumnResolution ResolveColumns(const FieldList& loaded, const std::vector<std::string>& names,
                                const std::vector<ColumnRequest>& requests);

} // namespace varnoke::cli
