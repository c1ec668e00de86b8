/*
 * Settles the names and widths of the attribute table's columns, writes single values into its
 * records and closes the output handles. StoredColumnNames works out the names and
 * CreateAttributeColumns adds the columns under them. Both walk the fields in the same order and
 * pass over those that ColumnLayoutOf refuses, so a column's number counts stored fields and not
 * positions in the list. The two skips must stay alike, or names would move to the wrong columns.
 */
#include <varnoke/shapeio.h>

#include <algorithm>
#include <string>
#include <vector>

#include <varnoke/values.h>

#include "text/Charset.h"
#include "text/Utf8.h"

namespace varnoke {

namespace {

// The bytes the table keeps of a column's name.
constexpr std::size_t kNameBytes = 10;

std::size_t CutName(std::string_view name, std::size_t maxBytes, const Charset* charset) {
    return charset != nullptr ? SafeCut(name, maxBytes, *charset) : Utf8SafeCut(name, maxBytes);
}

// Only ASCII letters are folded: `Depth` and `DEPTH` are one name, while bytes outside A to Z must
// match exactly.
bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&lower](char x, char y) { return lower(x) == lower(y); });
}

bool Taken(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [name](const std::string& earlier) { return SameName(earlier, name); });
}

} // namespace

std::vector<std::string> StoredColumnNames(const FieldList& fields, const Charset* charset) {
    std::vector<std::string> names;
    for (const FieldInfo& field : fields) {
        ColumnLayout layout;
        if (!ColumnLayoutOf(field, layout)) {
            continue;
        }
        std::string name = field.name.substr(0, CutName(field.name, kNameBytes, charset));
        // Each try cuts the full name again, so suffixes don't pile up: once `temperature_a` is
        // stored as `temperatur`, `temperature_b` becomes `temperat_1` and a third such name
        // `temperat_2`.
        for (unsigned n = 1; Taken(names, name); ++n) {
            const std::string suffix = "_" + std::to_string(n);
            // The suffix counts towards the ten bytes: `_1` leaves 8 for the name, `_10` leaves 7.
            // The comparison keeps the unsigned subtraction from wrapping.
            const std::size_t room = kNameBytes > suffix.size() ? kNameBytes - suffix.size() : 0;
            name = field.name.substr(0, CutName(field.name, room, charset)) + suffix;
        }
        names.push_back(std::move(name));
    }
    return names;
}

bool CreateAttributeColumns(const FieldList& fields, DBFHandle table, const UserMessage& message,
                            const Charset* charset, const std::vector<int>* widths) {
    const std::vector<std::string> names = StoredColumnNames(fields, charset);
    std::size_t column = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldInfo& field = fields[i];
        ColumnLayout layout;
        if (!ColumnLayoutOf(field, layout)) {
            continue;
        }
        // `widths` goes by the field's position in the list, skipped fields included, while
        // `names` goes by column. A missing entry or a 0 keeps the layout's width.
        if (field.type == FieldKind::String && widths != nullptr && i < widths->size() &&
            (*widths)[i] != 0) {
            layout.width = (*widths)[i];
        }
        const std::string& name = names[column++];
        // A failure ends the loop with the earlier columns still in the table; closing it is left
        // to the caller.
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
    std::vector<char> scratch(token.size() + 1);
    std::string value(static_cast<std::size_t>(layout.width), ' ');
    const bool stored =
        FormatColumnValue(kind, mark, token, layout.width, value.data(), scratch.data());
    // Written even when FormatColumnValue returns false: the field then gets what `value` holds,
    // and the result tells the caller.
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
