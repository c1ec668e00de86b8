#pragma once

// The table's form: how the run reads the table, decided before anything is
// named. FormStage takes the opened table (TableSource), the header's columns
// and the run's options; from the table's start it decides the character
// set, the line ends, how the lines divide into cells and the numeric
// columns' decimal marks (LookAtStart), and the String columns' widths
// (SizeStrings). After each pass, the whole table as the parsers saw it has
// the last word (Settle, and DecideTable again where a table taken for UTF-8
// is not): a form that differs from the one used sends the run round again,
// the table read from its start as the new form says (TableSource::Restart).
// It hands on a TableForm, a plain value, and the widths.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <varnoke/engine.h>
#include <varnoke/values.h>

#include "input/LineReader.h"
#include "input/TableText.h"
#include "table/Cells.h"
#include "table/TableShape.h"
#include "values/NumberSymbols.h"

namespace varnoke {

struct RunColumns;
class Verdict;

// How the run reads the table; decided before the set is made, from the
// table's start, and checked against the whole table once it is read.
struct TableForm {
    TextForm text;
    TableMarks marks;                 // what the numeric columns' values decide
    TableFormat format;               // how the lines divide into cells
    std::optional<FoundFormat> found; // where that was found from the table

    bool operator==(const TableForm&) const = default;
};

// The lines of the table's start that the first decision looks at.
constexpr std::uint64_t kLookBytes = std::uint64_t{1} << 20;

// The table as the run reads it: its lines, its records by the format in
// use, and the decoder of a character set that is converted.
struct TableSource {
    explicit TableSource(const TableFormat& given) : format(given) {}
    TableSource(const TableSource&) = delete;
    TableSource& operator=(const TableSource&) = delete;

    // The lines are divided into cells as `next` says from now on.
    void Use(const TableFormat& next) {
        format = next;
        plainTabs = IsPlainTabs(format);
        records.Use(format);
    }

    // Reads the table again from its start, as `form` says: for a pass that
    // begins again.
    void Restart(const TableForm& form) {
        input.Rewind(TextLayout{form.text.lineEnd, form.text.charset.convert ? &decoder : nullptr});
        records.Restart();
        Use(form.format);
    }

    LineReader input;
    TableFormat format; // as the current attempt reads the table
    RecordReader records{input, format};
    bool plainTabs = IsPlainTabs(format);
    TableDecoder decoder;
};

// Adds what the numeric columns' tokens of a line show, with the marks
// counted in `seen` where the line's numbers were read. Only lines that
// match the header say anything of its columns.
inline void TallyLine(const std::vector<std::string_view>& tokens, long line,
                      std::size_t fieldCount, const std::vector<std::size_t>& numeric,
                      const std::vector<MarksSeen>* seen, const NumberSymbols& symbols,
                      std::vector<MarkTally>& tallies) {
    if (tokens.size() != fieldCount) {
        return;
    }
    for (const std::size_t i : numeric) {
        if (seen != nullptr ? tallies[i].MayChange(tokens[i], (*seen)[i])
                            : tallies[i].MayChange(tokens[i])) {
            tallies[i].Add(ShapeOf(tokens[i], &symbols), tokens[i], line);
        }
    }
}

class FormStage {
public:
    FormStage(TableSource& table, const RunColumns& columns, const RunOptions& options,
              Verdict& verdict)
        : table_(table), columns_(columns), options_(options), verdict_(verdict) {}

    // The decimal marks are decided from the table's values.
    bool Tallying() const { return options_.decimal == DecimalChoice::ByTable; }

    // The form the table's start shows; the table is read by its format
    // from then on. The verdict is decided where the table is refused.
    TableForm LookAtStart();
    // The character set and the format decided again, over the whole table
    // where `wholeTable`; false where the table is refused or unreadable.
    bool DecideTable(bool wholeTable, TableForm& form);
    // `used` with the decimal marks the whole table's `tallies` decide.
    TableForm Settle(const TableForm& used, const std::vector<MarkTally>& tallies) const;
    // The String columns' widths, per stored column (0 for others): fixed,
    // or measured over the whole table as the run will store it. False when
    // the reading failed or the run was cancelled.
    bool SizeStrings(std::vector<int>& widths);

private:
    bool MeasureStrings(std::vector<int>& widths);
    bool Cancelled() const {
        return options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed);
    }

    TableSource& table_;
    const RunColumns& columns_;
    const RunOptions& options_;
    Verdict& verdict_;
};

} // namespace varnoke
