// Finding how a table's lines divide into cells (see FoundFormat in
// engine.h): every reading that may be the table's is tried on every line in
// one pass, and the whole table decides among them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <varnoke/engine.h>

#include "input/LineReader.h"

namespace varnoke {

// How `reader`'s table divides into cells, read from its start (in the
// reader's layout) to its end; `fixed`'s empty cells and quotes, where set,
// are kept. The reader is then at the table's end: false when it could not
// be read.
bool FindFormat(LineReader& reader, const TableFormat& fixed, FoundFormat& found);

// The separator of another kind that a TAB table's only column holds in its
// name (the first of `,`, `;` and `|` it holds): likely the table's own.
std::optional<Separator> SeparatorInOnlyName(const FieldList& fields, const TableFormat& format);

// True when `cell` is quoted as spreadsheets quote cells: it starts and ends
// with `"`, and every quote between them is doubled.
bool QuotedAsSpreadsheets(std::string_view cell);

} // namespace varnoke
