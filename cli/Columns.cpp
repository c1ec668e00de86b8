/*
 * Applies column options to a copy of the loaded fields, or gives one refusal text. ResolveColumns
 * sorts the requests by role, has FindColumn turn each column text into an index, and edits the
 * field at that index, so names and fields must run in parallel. Coordinates sort before types,
 * which lets a type request see that its column already holds X or Y. The first request that fails
 * ends the work, and the edits made so far are dropped with the copy.
 */
#include "Columns.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>

namespace varnoke::cli {
namespace {

using Names = std::vector<std::string>;

std::string Quoted(const std::string& name) {
    return '"' + name + '"';
}

std::string ColumnList(const Names& names) {
    if (names.empty()) {
        return "the header has no columns";
    }
    std::string list = "the columns are ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) {
            list += ", ";
        }
        list += std::to_string(i + 1) + " " + Quoted(names[i]);
    }
    return list;
}

// The position of the column that `column` selects: the column of that name,
// byte for byte, or else the column at that 1-based position. On failure
// `error` says why.
std::optional<std::size_t> FindColumn(const Names& names, const std::string& column,
                                      std::string& error) {
    std::vector<std::size_t> named;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == column) {
            named.push_back(i);
        }
    }
    // A name wins over a position: with the header "2", "1", asking for "2" gives index 0, not 1.
    if (named.size() == 1) {
        return named.front();
    }
    if (named.size() > 1) {
        error = "columns ";
        for (std::size_t i = 0; i < named.size(); ++i) {
            if (i != 0) {
                // Matches at indexes 0, 2 and 4 read "columns 1, 3 and 5".
                error += i + 1 == named.size() ? " and " : ", ";
            }
            error += std::to_string(named[i] + 1);
        }
        error += " share this name; give the column's position instead";
        return std::nullopt;
    }

    std::size_t position = 0;
    const char* first = column.data();
    const char* last = first + column.size();
    const auto [end, status] = std::from_chars(first, last, position);
    // The parse must use up the whole text: "3a" stops at the "a" and is refused, as is a number
    // too large for size_t, while "03" counts as 3.
    const bool wholeNumber = !column.empty() && column.front() != '-' && column.front() != '+' &&
                             status == std::errc{} && end == last;
    if (wholeNumber && position >= 1 && position <= names.size()) {
        return position - 1;
    }
    error = "no column has this name";
    // Without columns there is no range to offer, and ColumnList says that the header is empty.
    if (!names.empty()) {
        error += ", nor is it a position from 1 to " + std::to_string(names.size());
    }
    error += "; " + ColumnList(names);
    return std::nullopt;
}

// What the options have asked of one column so far.
struct ColumnChoice {
    std::optional<ColumnRole> coordinate; // the first of X and Y given to it
    std::optional<ColumnRole> type;       // Integer or Float
};

// Leaves `ok` at its default of false and the fields empty.
ColumnResolution Refusal(std::string error) {
    ColumnResolution refused;
    refused.error = std::move(error);
    return refused;
}

} // namespace

const char* OptionName(ColumnRole role) {
    switch (role) {
    case ColumnRole::X:
        return "--x";
    case ColumnRole::Y:
        return "--y";
    case ColumnRole::Integer:
        return "--integer";
    case ColumnRole::Float:
        return "--float";
    case ColumnRole::Skip:
        return "--skip";
    }
    return "";
}

std::string ColumnLabel(const std::vector<std::string>& names, std::size_t index) {
    return "column " + std::to_string(index + 1) + " " + Quoted(names[index]);
}

ColumnResolution ResolveColumns(const FieldList& loaded, const std::vector<std::string>& names,
                                const std::vector<ColumnRequest>& requests) {
    std::vector<ColumnRequest> ordered = requests;
    // The order of the enumerators decides here. If a type came before X, the coordinate check
    // below would miss it and X would silently turn the field to Float. Stability keeps the given
    // order within a role, and so which error is met first.
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const ColumnRequest& a, const ColumnRequest& b) { return a.role < b.role; });

    FieldList fields = loaded;
    std::vector<ColumnChoice> choices(fields.size());
    for (const ColumnRequest& request : ordered) {
        const std::string option = OptionName(request.role);
        std::string why;
        const std::optional<std::size_t> found = FindColumn(names, request.column, why);
        if (!found) {
            return Refusal(option + " " + request.column + ": " + why);
        }
        FieldInfo& field = fields[*found];
        ColumnChoice& choice = choices[*found];
        const std::string which = ColumnLabel(names, *found);
        switch (request.role) {
        case ColumnRole::X:
        case ColumnRole::Y:
            // Coordinates are read as numbers: the field editor holds them
            // at Float.
            field.isX = field.isX || request.role == ColumnRole::X;
            // Or-ing keeps a flag that is already set, so a column can be both X and Y.
            field.isY = field.isY || request.role == ColumnRole::Y;
            field.type = FieldKind::Float;
            if (!choice.coordinate) {
                choice.coordinate = request.role;
            }
            break;
        case ColumnRole::Integer:
        case ColumnRole::Float:
            if (choice.coordinate) {
                return Refusal(option + " " + request.column + ": " + which + " is given to " +
                               OptionName(*choice.coordinate) +
                               ", and an X or Y column takes no type");
            }
            // Repeating the same type passes. Integer sorts first, so a clash is reported on the
            // --float request, whichever was given first.
            if (choice.type && *choice.type != request.role) {
                return Refusal(option + " " + request.column + ": " + which + " is also given to " +
                               OptionName(*choice.type) + "; a column takes one type");
            }
            choice.type = request.role;
            field.type =
                request.role == ColumnRole::Integer ? FieldKind::Integer : FieldKind::Float;
            break;
        case ColumnRole::Skip:
            // The field stays in the list, so later indexes still fit, and a skipped column keeps
            // its X, Y or type.
            field.exported = false;
            break;
        }
    }
    ColumnResolution resolved;
    resolved.ok = true;
    resolved.fields = std::move(fields);
    return resolved;
}

} // namespace varnoke::cli
