/*
 * Translates between the engine's options and the rows of the two file dialogs. OpenDialogChoices
 * and SaveDialogChoices build rows from stored choices; TableChoicesOf and CheckSetChoices read
 * the answered rows back, and ApplyChoices writes both results into RunOptions. The constant item
 * tables tie the two directions together: a row's selected number is an index into its table, and
 * rows are found by label, not by position. After a run, StopHints and ChoiceNotes turn its
 * findings into advice that quotes the same labels.
 */
#include "FileChoices.h"

#include <cstddef>
#include <span>
#include <string_view>

#include "Crs.h"

namespace varnoke {
namespace {

struct CellsItem {
    const char* label;
    CellsChoice cells;
};

// The position of an item is the number a row carries in `selected`, so Comma is 3. The first item
// must stay the default, because a failed lookup and an unusable selection both fall back to 0.
// The labels of the separators are repeated in CellsItemOf and must be changed there too.
constexpr CellsItem kCellsItems[] = {
    {kFoundFromTable, CellsChoice::Found},
    {"TAB, a run of TABs one separator", CellsChoice::TabRuns},
    {"TAB, every TAB a cell", CellsChoice::EveryTab},
    {"Comma", CellsChoice::Comma},
    {"Semicolon", CellsChoice::Semicolon},
    {"Pipe", CellsChoice::Pipe},
};

// The label is for the user; the name is what goes into TextOptions::encoding and what
// CharsetIndex looks for.
struct CharsetItem {
    const char* label;
    const char* name; // the engine's; empty: found from the table
};

// The sets both builds carry, Unicode first, then the Windows code pages
// GIS readers know, the DOS (OEM) pages and the others.
constexpr CharsetItem kCharsetItems[] = {
    {kFoundFromTable, ""},
    {"UTF-8", "UTF-8"},
    {"UTF-16 LE", "UTF-16LE"},
    {"UTF-16 BE", "UTF-16BE"},
    {"UTF-32 LE", "UTF-32LE"},
    {"UTF-32 BE", "UTF-32BE"},
    {"Windows-1250 (Central European)", "CP1250"},
    {"Windows-1251 (Cyrillic)", "CP1251"},
    {"Windows-1252 (Western European)", "CP1252"},
    {"Windows-1253 (Greek)", "CP1253"},
    {"Windows-1254 (Turkish)", "CP1254"},
    {"Windows-1255 (Hebrew)", "CP1255"},
    {"Windows-1256 (Arabic)", "CP1256"},
    {"Windows-1257 (Baltic)", "CP1257"},
    {"Windows-1258 (Vietnamese)", "CP1258"},
    {"Windows-874 (Thai)", "CP874"},
    {"Windows-932 (Japanese, Shift_JIS)", "CP932"},
    {"Windows-936 (Simplified Chinese, GBK)", "CP936"},
    {"Windows-949 (Korean)", "CP949"},
    {"Windows-950 (Traditional Chinese, Big5)", "CP950"},
    {"DOS 437 (United States)", "CP437"},
    {"DOS 737 (Greek)", "CP737"},
    {"DOS 775 (Baltic)", "CP775"},
    {"DOS 850 (Western European)", "CP850"},
    {"DOS 852 (Central European)", "CP852"},
    {"DOS 855 (Cyrillic)", "CP855"},
    {"DOS 857 (Turkish)", "CP857"},
    {"DOS 860 (Portuguese)", "CP860"},
    {"DOS 861 (Icelandic)", "CP861"},
    {"DOS 862 (Hebrew)", "CP862"},
    {"DOS 863 (French Canadian)", "CP863"},
    {"DOS 865 (Nordic)", "CP865"},
    {"DOS 866 (Russian)", "CP866"},
    {"DOS 869 (Greek)", "CP869"},
    {"Mac Roman", "MACINTOSH"},
    {"KOI8-R (Russian)", "KOI8-R"},
    {"KOI8-U (Ukrainian)", "KOI8-U"},
    {"ISO-8859-1 (Latin-1)", "ISO-8859-1"},
    {"ISO-8859-2 (Latin-2)", "ISO-8859-2"},
    {"ISO-8859-3 (Latin-3)", "ISO-8859-3"},
    {"ISO-8859-4 (Baltic)", "ISO-8859-4"},
    {"ISO-8859-5 (Cyrillic)", "ISO-8859-5"},
    {"ISO-8859-6 (Arabic)", "ISO-8859-6"},
    {"ISO-8859-7 (Greek)", "ISO-8859-7"},
    {"ISO-8859-8 (Hebrew)", "ISO-8859-8"},
    {"ISO-8859-9 (Turkish)", "ISO-8859-9"},
    {"ISO-8859-13 (Baltic)", "ISO-8859-13"},
    {"ISO-8859-15 (Latin-9)", "ISO-8859-15"},
};

struct DecimalItem {
    const char* label;
    DecimalChoice decimal;
};

constexpr DecimalItem kDecimalItems[] = {
    {kFoundFromTable, DecimalChoice::ByTable},
    {"Comma", DecimalChoice::Comma},
    {"Point", DecimalChoice::Point},
};

struct WidthsItem {
    const char* label;
    StringWidths widths;
};

// DialogWords quotes the label at index 1 as the fitted width, so Fit must stay second; Fixed
// stays first as the fallback of Picked.
constexpr WidthsItem kWidthsItems[] = {
    {"250 characters", StringWidths::Fixed},
    {"As wide as their longest value", StringWidths::Fit},
};

// The row keeps the default kind, List. `selected` is passed on unchecked; the callers here take
// it from IndexOf or CharsetIndex, which return a valid index.
template <class Item>
ChooserChoice ListOf(const char* label, std::span<const Item> items, int selected) {
    ChooserChoice choice;
    choice.label = label;
    for (const Item& item : items) {
        choice.items.emplace_back(item.label);
    }
    choice.selected = selected;
    return choice;
}

// `member` says which field of the item to compare, so one search serves the cells, decimal and
// widths tables. A value in no item gives 0, the default item.
template <class Item, class Value>
int IndexOf(std::span<const Item> items, Value Item::*member, const Value& value) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].*member == value) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// Separate from IndexOf because the names are C strings, which have to be compared by their text.
// The match is exact, case included: "CP1252" gives 8, while "cp1252" gives 0, the same as an
// empty name.
int CharsetIndex(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kCharsetItems); ++i) {
        if (name == kCharsetItems[i].name) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// The row labelled `label`; null when the rows have none.
const ChooserChoice* RowOf(const std::vector<ChooserChoice>& rows, std::string_view label) {
    for (const ChooserChoice& row : rows) {
        if (row.label == label) {
            return &row;
        }
    }
    return nullptr;
}

// The item a row picked, within `count` items; the first when out of range.
std::size_t Picked(const std::vector<ChooserChoice>& rows, std::string_view label,
                   std::size_t count) {
    const ChooserChoice* row = RowOf(rows, label);
    // The order matters: the null test guards the reads after it, and the sign is tested before
    // the cast to an unsigned type. The result can therefore index a table of `count` items
    // without another check.
    if (row == nullptr || row->selected < 0 || static_cast<std::size_t>(row->selected) >= count) {
        return 0;
    }
    return static_cast<std::size_t>(row->selected);
}

// The label a set goes by in the "Character set" list ("Windows-1252
// (Western European)" for "CP1252"); the engine's name where it has none.
std::string CharsetLabel(const std::string& name) {
    // Index 0 means either an unknown name or an empty one, and the name itself is returned for
    // both, so "Found from the table" never appears as the label of a set.
    const int index = CharsetIndex(name);
    return index == 0 ? name : kCharsetItems[index].label;
}

} // namespace

std::vector<ChooserChoice> OpenDialogChoices(const TableChoices& choices) {
    return {
        ListOf<CellsItem>(kCellsLabel, kCellsItems,
                          IndexOf<CellsItem>(kCellsItems, &CellsItem::cells, choices.cells)),
        ListOf<CharsetItem>(kCharsetLabel, kCharsetItems, CharsetIndex(choices.charset)),
        ListOf<DecimalItem>(
            kDecimalLabel, kDecimalItems,
            IndexOf<DecimalItem>(kDecimalItems, &DecimalItem::decimal, choices.decimal)),
    };
}

// A missing row or an unusable selection leaves that choice at its table's first item, which
// equals the default of TableChoices.
TableChoices TableChoicesOf(const std::vector<ChooserChoice>& rows) {
    TableChoices choices;
    choices.cells = kCellsItems[Picked(rows, kCellsLabel, std::size(kCellsItems))].cells;
    choices.charset = kCharsetItems[Picked(rows, kCharsetLabel, std::size(kCharsetItems))].name;
    choices.decimal = kDecimalItems[Picked(rows, kDecimalLabel, std::size(kDecimalItems))].decimal;
    return choices;
}

// The resolved WKT has no row: only the user's own text is shown, and CheckSetChoices resolves it
// again when the dialog is accepted.
std::vector<ChooserChoice> SaveDialogChoices(const SetChoices& choices) {
    ChooserChoice crs;
    crs.kind = ChooserChoice::Kind::Text;
    crs.label = kCrsLabel;
    crs.text = choices.crs;
    return {crs, ListOf<WidthsItem>(
                     kWidthsLabel, kWidthsItems,
                     IndexOf<WidthsItem>(kWidthsItems, &WidthsItem::widths, choices.widths))};
}

std::string CheckSetChoices(const std::vector<ChooserChoice>& rows, SetChoices& set) {
    const ChooserChoice* row = RowOf(rows, kCrsLabel);
    const std::string text = row != nullptr ? row->text : std::string();
    const StringWidths widths =
        kWidthsItems[Picked(rows, kWidthsLabel, std::size(kWidthsItems))].widths;
    // A text of nothing but white space counts as no coordinate system. The whole set is replaced,
    // so a WKT resolved from an earlier answer does not linger.
    if (text.find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
        set = {.crs = {}, .prj = {}, .widths = widths};
        return {};
    }
    crs::CrsResolution resolved = crs::ResolveCrs(text);
    // Returning before `set` is assigned keeps the last accepted choices, the width included. The
    // message starts with the row's label, as in "Coordinate system: ...", so the user sees which
    // row to mend.
    if (!resolved.ok) {
        return std::string(kCrsLabel) + ": " + resolved.error + ".";
    }
    // The text is stored as typed, surrounding blanks included, so the dialog shows it unchanged
    // next time. The WKT is moved out of `resolved`, which is not used afterwards.
    set = {.crs = text, .prj = std::move(resolved.esriWkt), .widths = widths};
    return {};
}

TableFormat FormatOf(CellsChoice cells) {
    switch (cells) {
    case CellsChoice::Found:
    // Both start from the default format; FindsFormat tells them apart, being true for Found
    // alone. ApplyChoices therefore has to set both options together.
    case CellsChoice::TabRuns:
        return {};
    case CellsChoice::EveryTab:
        return {.separator = Separator::Tab, .emptyCells = true, .quotes = false};
    case CellsChoice::Comma:
        return FormatFor(Separator::Comma);
    case CellsChoice::Semicolon:
        return FormatFor(Separator::Semicolon);
    case CellsChoice::Pipe:
        return FormatFor(Separator::Pipe);
    }
    // Reached only by a value outside the enumeration; the switch has no default label, so a
    // compiler can warn when a new choice is not handled.
    return {};
}

bool FindsFormat(CellsChoice cells) {
    return cells == CellsChoice::Found;
}

ChoiceWords DialogWords() {
    // Begins with the quotation mark that closes the label before it, giving: "Decimal mark:
    // Comma" where the table is picked (TXT File "...").
    const std::string where = "\" where the table is picked (TXT File \"...\")";
    return {.decimalComma = std::string("\"") + kDecimalLabel + ": Comma" + where,
            .oneDecimalMark = std::string("\"") + kDecimalLabel + where,
            .fittedWidths = std::string("\"") + kWidthsLabel + ": " + kWidthsItems[1].label +
                            "\" where the set is named (SHP File \"...\")"};
}

TextOptions TextOf(const TableChoices& choices) {
    TextOptions text;
    text.encoding = choices.charset;
    return text;
}

// Overwrites only the options named here and leaves the others as the caller set them. The run
// gets set.prj and not set.crs, so a coordinate system has an effect only after CheckSetChoices
// has resolved it.
void ApplyChoices(const TableChoices& table, const SetChoices& set, RunOptions& options) {
    options.format = FormatOf(table.cells);
    options.findFormat = FindsFormat(table.cells);
    options.notePlainReading = false;
    options.words = DialogWords();
    options.text = TextOf(table);
    options.decimal = table.decimal;
    options.prj = set.prj;
    options.stringWidths = set.widths;
}

namespace {

// Where the choices are, as the notes name them.
const char* const kWhere = " where the table is picked (TXT File \"...\")";

// The "Cells" item of `separator`.
const char* CellsItemOf(Separator separator) {
    switch (separator) {
    case Separator::Comma:
        return "Comma";
    case Separator::Semicolon:
        return "Semicolon";
    case Separator::Pipe:
        return "Pipe";
    case Separator::Tab:
        break;
    }
    return "TAB, every TAB a cell";
}

} // namespace

std::vector<std::string> StopHints(const RunResult& result) {
    std::vector<std::string> hints;
    for (const Hint& hint : result.hints) {
        // Other kinds of hint are passed over here; ChoiceNotes handles the separator ones.
        if (hint.kind == HintKind::EmptyCells) {
            hints.push_back(std::string("Two TABs in a row count as one; \"") + kCellsLabel + ": " +
                            CellsItemOf(Separator::Tab) + "\"" + kWhere +
                            " reads them as an empty cell.");
        }
    }
    return hints;
}

std::vector<std::string> ChoiceNotes(const RunResult& result, const FieldList& fields) {
    std::vector<std::string> notes;
    // For other outcomes no advice is given, whatever hints the result holds.
    if (result.outcome != RunOutcome::Completed && result.outcome != RunOutcome::Stopped) {
        return notes;
    }
    const std::string where = std::string("\"") + kWhere;
    for (const Hint& hint : result.hints) {
        // The note quotes the first field's name, so without fields there is nothing to quote.
        if (hint.kind != HintKind::Separator || fields.empty()) {
            continue;
        }
        TableInfo table;
        // The set's name is handed to NameForDisplay only when it is known and the text was not
        // converted; otherwise the table information keeps its defaults.
        if (!result.charset.name.empty() && !result.charset.converted) {
            table.namesCharset = result.charset.name;
        }
        notes.push_back("The header has one column, \"" + NameForDisplay(fields[0].name, table) +
                        "\": where the cells are separated by " + SeparatorPlural(hint.separator) +
                        ", \"" + kCellsLabel + ": " + kFoundFromTable + "\" or \"" + kCellsLabel +
                        ": " + CellsItemOf(hint.separator) + where + " reads them.");
    }
    // The example is the first likely set, or CP1252 when there is none, shown by its list label:
    // "Windows-1252 (Western European)". A likely set that the list lacks appears under the
    // engine's name.
    if (result.charset.cpg.empty()) {
        const std::vector<std::string>& likely = result.charset.likely;
        notes.push_back(std::string("Name the table's character set with \"") + kCharsetLabel +
                        where + ", for example " +
                        CharsetLabel(likely.empty() ? std::string("CP1252") : likely.front()) +
                        ".");
    }
    return notes;
}

} // namespace varnoke
