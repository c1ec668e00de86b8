/*
 * Sorts out which columns the run reads as numbers and where each stored value sits in a table
 * record. RunColumns derives its lists from the header's fields; PlanColumns then walks those
 * fields and the stored ones side by side, adding up the open table's widths into offsets. The
 * table must already have its columns, in the header's order.
 */
#include "run/RecordLayout.h"

#include "run/TableForm.h"
#include "run/Verdict.h"
#include <shapefil.h>

namespace varnoke {

namespace {

// The columns of the set's table: the attribute fields, and with `keepXY`
// the X and Y fields as Float attributes too.
FieldList StoredColumns(const FieldList& fields, bool keepXY) {
    FieldList stored = fields;
    for (FieldInfo& field : stored) {
        const FieldRole role = RoleOf(field);
        // The flags are cleared on a copy, so the header's list still marks these columns as
        // coordinates.
        if (keepXY && (role == FieldRole::X || role == FieldRole::Y)) {
            field.isX = field.isY = false;
            field.type = FieldKind::Float;
        }
    }
    return stored;
}

// X, Y, Integer and Float columns: those whose tokens are numbers.
bool IsNumeric(const FieldInfo& field) {
    switch (RoleOf(field)) {
    case FieldRole::Skipped:
        return false;
    case FieldRole::X:
    case FieldRole::Y:
        return true;
    case FieldRole::Attribute:
        return field.type == FieldKind::Integer || field.type == FieldKind::Float;
    }
    return false;
}

std::vector<std::size_t> NumericColumns(const FieldList& fields) {
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (IsNumeric(fields[i])) {
            columns.push_back(i);
        }
    }
    return columns;
}

// Per field: an Integer attribute column.
std::vector<bool> IntegerColumns(const FieldList& fields) {
    std::vector<bool> integer;
    for (const FieldInfo& field : fields) {
        integer.push_back(IsAttribute(field) && field.type == FieldKind::Integer);
    }
    return integer;
}

} // namespace

// `fields` is kept by reference, so the caller's list must outlive this object.
RunColumns::RunColumns(const FieldList& fields, bool keepXY)
    : fields(fields), stored(StoredColumns(fields, keepXY)), numeric(NumericColumns(fields)),
      integer(IntegerColumns(fields)) {}

unsigned CountColumns(const FieldList& fields) {
    unsigned count = 0;
    for (const FieldInfo& field : fields) {
        ColumnLayout layout;
        count += ColumnLayoutOf(field, layout) ? 1 : 0;
    }
    return count;
}

bool PlanColumns(const RunColumns& columns, const TableForm& form, DBFHandle table,
                 RecordLayout& layout, Verdict& verdict) {
    const FieldList& fields = columns.fields;
    layout.plans.assign(fields.size(), ColumnPlan{});
    layout.symbols = NumberSymbolsOf(form.text.charset);
    // Stored widths of 10 and 4 give offsets 1 and 11 and a record length of 15.
    int offset = 1; // the record starts with its deletion flag
    int column = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        ColumnPlan& plan = layout.plans[i];
        plan.reading = form.marks.readings[i];
        plan.role = RoleOf(fields[i]);
        // The role comes from the header and the column from the stored list, so a kept X is both
        // a coordinate and a Float column. Without a column, X and Y keep their role.
        if (ColumnLayout stored; ColumnLayoutOf(columns.stored[i], stored)) {
            int width = 0;
            int decimals = 0;
            DBFGetFieldInfo(table, column++, nullptr, &width, &decimals);
            plan.kind = columns.stored[i].type;
            plan.offset = offset;
            plan.width = width;
            offset += width;
        } else if (plan.role == FieldRole::Attribute) {
            plan.role = FieldRole::Skipped;
        }
    }
    layout.recordLength = offset;
    // Values are placed by these offsets, so another count or length would put them in the wrong
    // fields.
    if (column != DBFGetFieldCount(table) || layout.recordLength != table->nRecordLength) {
        return verdict.Fail(msg::kCannotWrite);
    }
    return true;
}

} // namespace varnoke
