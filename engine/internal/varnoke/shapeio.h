// The attribute table's columns and values, and closing the shape set, in the
// shapefile library's handle types. Internal to the engine (and its tests):
// the library is linked privately and its types stay out of engine.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <shapefil.h>
#include <varnoke/engine.h>
#include <varnoke/values.h>

namespace varnoke {

// Adds one column per attribute field of `fields` to the fresh, empty table:
// String C(250), Integer N(18,0), Float N(18,8), named after the field. On
// the first column the library refuses, shows "Could not create field." and
// returns false; columns added before stay.
// The names are cut to the 10 bytes the table keeps without splitting a
// character of `charset` (UTF-8 when null).
// Names that the first 10 bytes would make equal, ASCII letters compared
// without regard to case as readers compare them, are told apart: each name
// equal to an earlier one gets the first free suffix "_1", "_2", ..., cut
// before it to keep the 10 bytes.
// `widths`, when given, holds per field of `fields` the width of its String
// column (0: the layout's).
struct Charset;
bool CreateAttributeColumns(const FieldList& fields, DBFHandle table, const UserMessage& message,
                            const Charset* charset = nullptr,
                            const std::vector<int>* widths = nullptr);

// The names CreateAttributeColumns gives the columns it adds for `fields`,
// in their order.
std::vector<std::string> StoredColumnNames(const FieldList& fields,
                                           const Charset* charset = nullptr);

// Converts `token` as a column of `kind` stores it, numbers read with
// `mark`, and writes it into record `record`, column `column` of the table.
// False when the value did not fit the column and was written blank.
bool WriteAttribute(DBFHandle table, int record, int column, FieldKind kind, std::string_view token,
                    DecimalMark mark = DecimalMark::Point);

// Closes the shape handle, then the table handle; either may be null.
void CloseOutputs(SHPHandle shapes, DBFHandle table);

} // namespace varnoke
