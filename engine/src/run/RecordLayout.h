#pragma once

// The columns of a run and the layout of its table's records.
//
// RunColumns takes the header's fields and the keep-xy choice once per run
// and hands on what every stage reads of them: the columns the set's table
// stores, the numeric ones, the Integer ones. RecordLayout is built once a
// pass, from the table's form and the set's table as created: per position
// of a line, what the run does with its token (ColumnPlan), the record's
// length, and the number symbols of the table's character set. The parsers
// read it, never the options.

#include <cstddef>
#include <string_view>
#include <vector>

#include <varnoke/engine.h>
#include <varnoke/shapeio.h>
#include <varnoke/values.h>

#include "values/NumberSymbols.h"

namespace varnoke {

struct TableForm;
class Verdict;

// The header's fields as the run reads and stores them; the same for every
// pass.
struct RunColumns {
    RunColumns(const FieldList& fields, bool keepXY);

    const FieldList& fields;
    const FieldList stored;                 // what the set's table stores of them
    const std::vector<std::size_t> numeric; // the numeric columns' indexes
    const std::vector<bool> integer;        // per field: an Integer attribute
};

// The attribute fields that get a column: one of a kind without a layout
// does not count.
unsigned CountColumns(const FieldList& fields);

// What the run does with the token at one position of a line.
struct ColumnPlan {
    // An attribute field of a kind without a column is skipped.
    FieldRole role = FieldRole::Skipped;
    FieldKind kind = FieldKind::String;
    ColumnReading reading;
    int offset = 0; // in the table record
    int width = 0;
};

// The mark a numeric column's cell is read with.
inline DecimalMark MarkOf(const ColumnPlan& plan, std::string_view cell,
                          const NumberSymbols& symbols) {
    return plan.reading.rule == MarkRule::Fixed ? plan.reading.mark
                                                : MarkFor(plan.reading, cell, &symbols);
}

// One pass's record layout.
struct RecordLayout {
    std::vector<ColumnPlan> plans; // per field
    int recordLength = 0;
    NumberSymbols symbols; // of the table's character set, as read
};

// The layout of `table`'s records for the columns read as `form` says;
// false, with the run failed, where the table the library made does not
// match it.
bool PlanColumns(const RunColumns& columns, const TableForm& form, DBFHandle table,
                 RecordLayout& layout, Verdict& verdict);

} // namespace varnoke
