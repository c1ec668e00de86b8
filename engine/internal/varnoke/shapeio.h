// The attribute table's columns and values, and closing the shape set, in the
// shapefile library's handle types. Internal to the engine (and its tests):
// the library is linked privately and its types stay out of engine.h.
#pragma once

#include <functional>
#include <string_view>

#include <shapefil.h>
#include <varnoke/engine.h>
#include <varnoke/values.h>

namespace varnoke {

// Adds one column per attribute field of `fields` to the fresh, empty table:
// String C(250), Integer N(18,0), Float N(18,8), named after the field. On
// the first column the library refuses, shows "Could not create field." and
// returns false; columns added before stay.
// `cut` says how many bytes of a name to keep within the 10 the table keeps,
// so that no character is split (by default as UTF-8).
using NameCut = std::function<std::size_t(std::string_view name, std::size_t maxBytes)>;
bool CreateAttributeColumns(const FieldList& fields, DBFHandle table, const UserMessage& message,
                            const NameCut& cut = {});

// Converts `token` as a column of `kind` stores it, numbers read with
// `mark`, and writes it into record `record`, column `column` of the table.
// False when the value did not fit the column and was written blank.
bool WriteAttribute(DBFHandle table, int record, int column, FieldKind kind, std::string_view token,
                    DecimalMark mark = DecimalMark::Point);

// Closes the shape handle, then the table handle; either may be null.
void CloseOutputs(SHPHandle shapes, DBFHandle table);

} // namespace varnoke
