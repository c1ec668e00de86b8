// The columns a table gets: which fields are attributes, and the width and
// decimals of each attribute kind's column.
#include <varnoke/values.h>

namespace varnoke {

unsigned CountAttributeFields(const FieldList& fields) {
    unsigned count = 0;
    for (const FieldInfo& field : fields) {
        count += IsAttribute(field) ? 1 : 0;
    }
    return count;
}

bool LayoutFor(FieldKind kind, ColumnLayout& layout) {
    switch (kind) {
    case FieldKind::String:
        layout = kStringColumn;
        return true;
    case FieldKind::Integer:
        layout = kIntegerColumn;
        return true;
    case FieldKind::Float:
        layout = kFloatColumn;
        return true;
    }
    return false;
}

bool ColumnLayoutOf(const FieldInfo& field, ColumnLayout& layout) {
    return IsAttribute(field) && LayoutFor(field.type, layout);
}

} // namespace varnoke
