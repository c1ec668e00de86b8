/*
 * Turns what the last pass found into sentences for the user, and into hints about how the table
 * might be read instead. AddNotes goes from the table's form to the lines left out, the column
 * names, the decimal marks, odd and cut cells, the code page and the size of the .dbf, adding a
 * note where there is something to tell. The report keeps counts and a first example, so the
 * example's value is worked out again here, with the pass's own plans and number symbols. The
 * form, layout and report must therefore belong to the same pass.
 */
#include "run/RunNotes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include <varnoke/shapeio.h>
#include <varnoke/values.h>

#include "run/PassReport.h"
#include "run/RecordLayout.h"
#include "run/TableForm.h"
#include "table/TableShape.h"
#include "text/Charset.h"

namespace varnoke {

namespace {

// The most bytes of a cell a note quotes.
constexpr std::size_t kQuotedBytes = 60;
// The bytes the table keeps of a column's name.
constexpr std::size_t kDbfNameBytes = 10;

// The size past which many readers of a .dbf stop: 2 GB.
constexpr std::uint64_t kLargeDbf = (std::uint64_t{1} << 31) - 1;

// A number as a note writes it: the shortest text that reads back as it.
std::string NumberText(double value) {
    // The shortest form of a double takes at most 24 characters, so the buffer is large enough.
    // to_chars writes no terminating zero and ignores the locale: the string is built up to
    // `written.ptr`, and its decimal sign is a point everywhere.
    char number[64];
    const auto written = std::to_chars(number, number + sizeof number, value);
    return std::string(number, written.ptr);
}

// Adds one note for the whole table where its columns disagree, then at most one for each numeric
// column: either its values conflict, or they leave the mark open.
void AddMarkNotes(const NoteSources& in, const std::function<std::string(std::string_view)>& shown,
                  std::vector<std::string>& notes) {
    const FieldList& fields = in.columns.fields;
    const RecordLayout& layout = in.layout;
    const PassReport& report = in.report;
    const Charset& charset = in.form.text.charset;
    // Where the user chose the mark there is nothing to explain. The size test also keeps a report
    // without tallies from being indexed by field below.
    if (in.options.decimal != DecimalChoice::ByTable || report.tallies.size() != fields.size()) {
        return;
    }
    const TableMarks& marks = in.form.marks;
    const auto markName = [](DecimalMark mark) {
        return mark == DecimalMark::Comma ? std::string("the decimal comma")
                                          : std::string("the decimal point");
    };
    if (marks.verdict == TableMarks::Verdict::Disagree) {
        std::string note = "The columns do not agree on the decimal mark:";
        for (const DecimalMark mark : {DecimalMark::Comma, DecimalMark::Point}) {
            std::string columns;
            for (const std::size_t i : in.columns.numeric) {
                const MarkTally& tally = report.tallies[i];
                // A column that shows both marks belongs to neither list; the loop further down
                // gives it a note of its own.
                if (tally.Shows() && !tally.Conflicting() && tally.Decide() == mark) {
                    const long line =
                        mark == DecimalMark::Comma ? tally.firstCommaLine : tally.firstPointLine;
                    columns += (columns.empty() ? " " : ", ") + shown(fields[i].name) + " (line " +
                               std::to_string(line) + ")";
                }
            }
            note += (mark == DecimalMark::Comma ? " " : "; ") + markName(mark) + " in" + columns;
        }
        notes.push_back(note +
                        ". Each of them was read with its own mark, the other columns with the "
                        "decimal point; " +
                        in.options.words.oneDecimalMark + " reads every column with one.");
    }
    for (const std::size_t i : in.columns.numeric) {
        const MarkTally& tally = report.tallies[i];
        const std::string name = shown(fields[i].name) + ": ";
        // This comes before the test of the table's verdict, so a column with both marks is
        // reported even where the table as a whole was decided.
        if (tally.Conflicting()) {
            notes.push_back(name + "its values show the decimal comma (first on line " +
                            std::to_string(tally.firstCommaLine) +
                            ") and the decimal point (first on line " +
                            std::to_string(tally.firstPointLine) +
                            "); each such value was read with the mark it shows, the others "
                            "with " +
                            markName(marks.readings[i].mark));
            continue;
        }
        // A coordinate or a Float column the table could not decide for,
        // whose values could be read either way.
        const bool decided = marks.verdict == TableMarks::Verdict::Comma ||
                             marks.verdict == TableMarks::Verdict::Point;
        // A `firstLoneLine` of 0 means that no ambiguous value was seen. Integer columns are
        // passed over here, though they can still get the conflict note above.
        if (decided || tally.Shows() || tally.firstLoneLine == 0 || in.columns.integer[i]) {
            continue;
        }
        const std::string& text = tally.firstLoneText;
        std::vector<char> scratch(text.size() + 1);
        // The same text is read twice, once with each mark, so that the user can compare the two
        // numbers and see whether the choice matters.
        const double point =
            NumberValue(text, DecimalMark::Point, scratch.data(), nullptr, &layout.symbols);
        const double comma =
            NumberValue(text, DecimalMark::Comma, scratch.data(), nullptr, &layout.symbols);
        notes.push_back(
            name + "no value of it shows its decimal mark; line " +
            std::to_string(tally.firstLoneLine) + ", \"" +
            shown(std::string_view(text).substr(0, SafeCut(text, kQuotedBytes, charset))) +
            "\", was read with the decimal point, as " + NumberText(point) + "; " +
            in.options.words.decimalComma + " reads it as " + NumberText(comma));
    }
}

} // namespace

// Returns a phrase without its subject, which the caller puts after "Line N ". The two counts are
// used just for StopKind::Cells, which leaves the switch: 1 cell under a header of 5 gives "has 1
// value where the header has 5".
std::string LineFault(StopKind kind, std::size_t cells, std::size_t fieldCount) {
    switch (kind) {
    case StopKind::EmptyPoint:
        return "has an empty X or Y";
    case StopKind::Unplaceable:
        return "has an X or a Y that is not a finite number";
    case StopKind::NotPlainPoint:
        return "has an X or a Y that is not a plain number";
    case StopKind::OpenQuote:
        return "opens a quoted cell that is never closed";
    case StopKind::Cells:
        break;
    }
    return "has " + std::to_string(cells) + (cells == 1 ? " value" : " values") +
           " where the header has " + std::to_string(fieldCount);
}

// Adds to both lists without clearing them, so what the caller has already put there stays.
void AddNotes(const NoteSources& in, std::vector<std::string>& notes, std::vector<Hint>& hints) {
    const FieldList& fields = in.columns.fields;
    const RecordLayout& layout = in.layout;
    const PassReport& report = in.report;
    const Charset& charset = in.form.text.charset;
    // Names and cells as the user reads them, in UTF-8.
    const auto shown = [&charset](std::string_view bytes) {
        // Where `convert` is set the bytes are taken to be UTF-8 already; decoding them again
        // would garble them.
        return charset.convert ? std::string(bytes) : DecodeToUtf8(bytes, charset);
    };
    // How the lines were found to divide into cells comes first; a header of
    // one column that holds a separator of another kind is likely a table of
    // that kind.
    if (in.form.found) {
        const FoundFormat& found = *in.form.found;
        // A plain TAB table with no quoted cells and no unnamed columns was read in the ordinary
        // way, so it is noted just when the options ask for it.
        const bool plain =
            IsPlainTabs(found.format) && found.quotedCells == 0 && found.unnamed.empty();
        if (!plain || in.options.notePlainReading) {
            // Inserted at the front, so it also comes before notes the caller added earlier.
            notes.insert(notes.begin(), FoundFormatNote(found));
        }
        if (in.form.found->quotedCells > 0) {
            hints.push_back({HintKind::Quotes});
        }
    }
    if (const std::optional<Separator> other = SeparatorInOnlyName(fields, in.format)) {
        hints.push_back({HintKind::Separator, *other});
    }
    if (report.skippedCount > 0) {
        std::string note =
            (report.skippedCount == 1 ? std::string("1 line was")
                                      : std::to_string(report.skippedCount) + " lines were") +
            " left out, as " + in.skippedName + " lists:";
        for (const SkippedLine& skipped : report.firstSkipped) {
            note += "\nLine " + std::to_string(skipped.line) + " " +
                    LineFault(skipped.kind, skipped.cells, fields.size()) + ".";
        }
        // The count covers all the lines left out, the list just the first of them: with 12 left
        // out and 10 listed, the note ends "and 2 more."
        if (report.skippedCount > static_cast<long>(report.firstSkipped.size())) {
            note += "\nand " +
                    std::to_string(report.skippedCount -
                                   static_cast<long>(report.firstSkipped.size())) +
                    " more.";
        }
        notes.push_back(note);
    }
    // Names the .dbf would have stored alike, told apart.
    {
        // The names follow the stored columns that have a layout. `column` therefore advances past
        // those alone, and a field without a layout must be skipped before `names` is indexed.
        const std::vector<std::string> names = StoredColumnNames(in.columns.stored, &charset);
        std::string renamed;
        std::size_t column = 0;
        for (const FieldInfo& field : in.columns.stored) {
            ColumnLayout layout;
            if (!ColumnLayoutOf(field, layout)) {
                continue;
            }
            const std::string& name = names[column++];
            // A name that was merely shortened is not reported. POPULATION1 and POPULATION2 both
            // shorten to POPULATION, so whichever is stored under another name differs from its
            // own cut and is listed.
            if (name != field.name.substr(0, SafeCut(field.name, kDbfNameBytes, charset))) {
                renamed += std::string(renamed.empty() ? "" : ", ") + "\"" + shown(field.name) +
                           "\" as \"" + shown(name) + "\"";
            }
        }
        if (!renamed.empty()) {
            notes.push_back("Columns whose names the .dbf would store alike are stored under "
                            "names of their own: " +
                            renamed + ".");
        }
    }
    AddMarkNotes(in, shown, notes);
    // A cell as a note quotes it: a long one by its start.
    const auto quoted = [&](const std::string& text) {
        // The cut is made on the table's bytes, before decoding, so the limit counts bytes as
        // stored. A cell of 80 bytes shows at most its first 60, followed by "...".
        const std::size_t kept = SafeCut(text, kQuotedBytes, charset);
        return "\"" + shown(std::string_view(text).substr(0, kept)) +
               (kept < text.size() ? "...\"" : "\"");
    };
    const auto cells = [](long count, const char* one, const char* many) {
        return std::to_string(count) + (count == 1 ? one : many);
    };
    // Both sizes bound the loop, so a report with no per-field entries adds no notes here.
    for (std::size_t i = 0; i < report.odd.size() && i < layout.plans.size(); ++i) {
        const ColumnPlan& plan = layout.plans[i];
        const std::string name = shown(fields[i].name) + ": ";
        if (const CellSample& odd = report.odd[i].odd; odd.count != 0) {
            std::vector<char> scratch(odd.firstText.size() + 1);
            // The mark is chosen for this very cell, since a column without a fixed mark may read
            // its cells with different ones.
            const double value =
                NumberValue(odd.firstText, MarkOf(plan, odd.firstText, layout.symbols),
                            scratch.data(), nullptr, &layout.symbols);
            notes.push_back(
                name +
                cells(odd.count, " cell was not a plain number", " cells were not plain numbers") +
                "; line " + std::to_string(odd.firstLine) + ", " + quoted(odd.firstText) +
                ", was read as " + NumberText(value));
        }
        if (const CellSample& fractions = report.odd[i].fractions; fractions.count != 0) {
            std::vector<char> scratch(fractions.firstText.size() + 1);
            char stored[kIntegerColumn.width];
            // The value goes through the formatting of an Integer column, so the note shows the
            // digits as stored and not the fraction that was read.
            FormatColumnValue(FieldKind::Integer, MarkOf(plan, fractions.firstText, layout.symbols),
                              fractions.firstText, kIntegerColumn.width, stored, scratch.data(),
                              nullptr, &layout.symbols);
            // `stored` has no terminating zero, so its length is given. The std::min matters for
            // an all-blank field: find_first_not_of then returns npos, and removing that many
            // characters would be undefined.
            std::string_view text(stored, sizeof stored);
            text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
            notes.push_back(
                name +
                cells(fractions.count, " cell was not an integer", " cells were not integers") +
                "; line " + std::to_string(fractions.firstLine) + ", " +
                quoted(fractions.firstText) + ", was stored as " + std::string(text));
        }
        if (const CellSample& degrees = report.odd[i].degrees; degrees.count != 0) {
            double value = 0;
            // The axis follows the role from the header, which a kept X or Y column still has
            // although it is stored as a Float attribute.
            ReadDegrees(degrees.firstText, plan.role == FieldRole::X ? Axis::X : Axis::Y,
                        MarkOf(plan, degrees.firstText, layout.symbols), &layout.symbols, value);
            notes.push_back(name +
                            cells(degrees.count, " cell was read as degrees, minutes and seconds",
                                  " cells were read as degrees, minutes and seconds") +
                            "; line " + std::to_string(degrees.firstLine) + ", " +
                            quoted(degrees.firstText) + ", as " + NumberText(value));
        }
    }
    for (std::size_t i = 0; i < report.cuts.size() && i < layout.plans.size(); ++i) {
        const CutCells& cuts = report.cuts[i];
        if (cuts.count == 0) {
            continue;
        }
        // The width is the one the table was created with, in bytes and not characters.
        const int width = layout.plans[i].width;
        std::string note =
            shown(fields[i].name) + ": " +
            (cuts.count == 1 ? std::string("1 value was cut")
                             : std::to_string(cuts.count) + " values were cut") +
            " to the column's " +
            (width == 1 ? std::string("1 byte, ") : std::to_string(width) + " bytes, ") +
            (cuts.count == 1 ? "on line " : "the first on line ") + std::to_string(cuts.firstLine);
        // Where the longest fits in a column, the fitted width keeps them.
        if (in.options.stringWidths == StringWidths::Fixed &&
            cuts.longest <= static_cast<std::size_t>(kMaxStringWidth)) {
            note += "; " + in.options.words.fittedWidths + " keeps them whole";
        }
        notes.push_back(note + ".");
    }
    if (charset.cpg.empty()) {
        std::string note = "The table's code page could not be told, so its bytes were kept and no "
                           ".cpg was written";
        const std::vector<std::string>& likely = in.form.text.likely;
        // Three names read "A, B or C", two "A or B", and one stands alone because the test for
        // the first comes before the test for the last. With none, the sentence ends after ".cpg
        // was written".
        const std::size_t named = std::min<std::size_t>(likely.size(), 3);
        for (std::size_t k = 0; k < named; ++k) {
            note += (k == 0 ? "; it is likely " : k + 1 == named ? " or " : ", ") + likely[k];
        }
        notes.push_back(note + ".");
    }
    // The table's header, its records and the end mark.
    const std::uint64_t dbfBytes =
        32 + 32 * static_cast<std::uint64_t>(CountColumns(in.columns.stored)) + 1 +
        static_cast<std::uint64_t>(layout.recordLength) *
            static_cast<std::uint64_t>(report.recordCount) +
        1;
    // A file of exactly 2147483647 bytes gets no note; one byte more does.
    if (dbfBytes > kLargeDbf) {
        std::string note = "The .dbf is larger than 2 GB: many programs read such a table only "
                           "in part, or not at all";
        // The advice is given for fixed widths alone, as a run with fitted ones has already
        // followed it.
        if (in.options.stringWidths == StringWidths::Fixed) {
            note += "; with " + in.options.words.fittedWidths +
                    " its text columns are only as wide as their longest values";
        }
        notes.push_back(note + ".");
    }
}

} // namespace varnoke
