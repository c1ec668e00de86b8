/*
 * Creates the columns of an attribute table, writes text tokens into its fields and closes the
 * output handles, all through Shapelib. The columns have to be added before values are written,
 * because a value is addressed by its record and column number in the table.
 */
#include <varnoke/shapeio.h>

#include <string>
#include <vector>

#include <varnoke/values.h>

#include "Charset.h"

namespace varnoke {

bool CreateAttributeColumns(const FieldList& fields, DBFHandle table, const UserMessage& message,
                            const Charset* charset, const std::vector<int>* widths) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldInfo& field = fields[i];
        ColumnLayout layout;
        // A field without a layout gets no column, so column numbers can fall behind field
        // indexes: if only the first two of three fields are skipped, the third becomes column 0.
        if (!ColumnLayoutOf(field, layout)) {
            continue;
        }
        // The widths are indexed by field, not by column; a missing or zero entry keeps the
        // default width.
        if (field.type == FieldKind::String && widths != nullptr && i < widths->size() &&
            (*widths)[i] != 0) {
            layout.width = (*widths)[i];
        }
        // The table keeps 10 bytes of a name; never let that cut split a
        // character.
        const std::string name =
            field.name.substr(0, charset != nullptr ? SafeCut(field.name, 10, *charset)
                                                    : Utf8SafeCut(field.name, 10));
        if (DBFAddField(table, name.c_str(), static_cast<DBFFieldType>(field.type), layout.width,
                        layout.decimals) == -1) {
            if (message) {
                message(msg::kCannotCreateField);
            }
            return false;
        }
    }
    return true;
}

bool WriteAttribute(DBFHandle table, int record, int column, FieldKind kind, std::string_view token,
                    DecimalMark mark) {
    ColumnLayout layout;
    if (!LayoutFor(kind, layout)) {
        return false;
    }
    if (kind == FieldKind::String) {
        const std::string value(token.substr(0, Utf8SafeCut(token, layout.width)));
        DBFWriteStringAttribute(table, record, column, value.c_str());
        return true;
    }
    // One byte more than the token, for the NUL that ends the filtered digits.
    std::vector<char> scratch(token.size() + 1);
    std::string value(static_cast<std::size_t>(layout.width), ' ');
    const bool stored =
        FormatColumnValue(kind, mark, token, layout.width, value.data(), scratch.data());
    // The field is written even when the value was not stored; only the result tells the caller.
    DBFWriteAttributeDirectly(table, record, column, value.data());
    return stored;
}

void CloseOutputs(SHPHandle shapes, DBFHandle table) {
    if (shapes != nullptr) {
        SHPClose(shapes);
    }
    if (table != nullptr) {
        DBFClose(table);
    }
}

} // namespace varnoke
