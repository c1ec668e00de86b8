/*
 * Decides how the table is read, by reading it ahead of the run. LookAtStart has DecideTable
 * settle the text and format, switches the shared table source to that format, then tallies number
 * shapes near the start and lets Settle turn them into decimal marks. SizeStrings reads in
 * whatever format the source then has, so it belongs after LookAtStart. The readings share one
 * input and rewind it when they succeed; refusals and failures go to the verdict, which a caller
 * of LookAtStart must check, since a form comes back either way.
 */
#include "run/TableForm.h"

#include <algorithm>

#include "run/RecordLayout.h"
#include "run/Verdict.h"
#include "table/Tokens.h"

namespace varnoke {

// Fills in the text, format and found parts of `form` and leaves its marks alone. Where a
// particular line is to blame, its number is put in the verdict before the refusal.
bool FormStage::DecideTable(bool wholeTable, TableForm& form) {
    LineReader& input = table_.input;
    const TextDecision decision = DecideText(input, options_.text, wholeTable, table_.decoder);
    switch (decision.verdict) {
    case TextDecision::Verdict::Text:
        form.text = decision.form;
        form.format = options_.format;
        form.found.reset();
        if (options_.findFormat) {
            // The whole table, in the layout just decided, says how its
            // lines divide into cells.
            FoundFormat found;
            // The search moves the input, so it is rewound here for the next reader to begin at
            // the header again.
            if (!FindFormat(input, options_.format, found) || !input.Rewind()) {
                return verdict_.Fail(msg::kCannotRead);
            }
            form.format = found.format;
            form.found = std::move(found);
        }
        return true;
    case TextDecision::Verdict::NotText:
        return verdict_.Refuse(msg::kNotText);
    case TextDecision::Verdict::Mixed:
        verdict_.refusalLine = decision.line;
        return verdict_.Refuse(msg::kMixedCharsets);
    case TextDecision::Verdict::NotNamed:
        verdict_.refusalLine = decision.line;
        return verdict_.Refuse(msg::kNotInCharset);
    case TextDecision::Verdict::ReadError:
        return verdict_.Fail(msg::kCannotRead);
    }
    return verdict_.Fail(msg::kCannotRead);
}

TableForm FormStage::LookAtStart() {
    const FieldList& fields = columns_.fields;
    LineReader& input = table_.input;
    TableForm form;
    // Every column starts with a fixed reading: comma where the options say so, point otherwise.
    // With marks decided by the table, this stands only until Settle replaces it.
    form.marks.readings.assign(fields.size(), ColumnReading{options_.decimal == DecimalChoice::Comma
                                                                ? DecimalMark::Comma
                                                                : DecimalMark::Point,
                                                            MarkRule::Fixed});
    if (!DecideTable(false, form)) {
        return form;
    }
    table_.Use(form.format);
    if (!Tallying()) {
        return form;
    }
    const NumberSymbols symbols = NumberSymbolsOf(form.text.charset);
    std::vector<MarkTally> tallies(fields.size());
    std::vector<std::string_view> tokens;
    if (table_.plainTabs) {
        std::string_view line;
        long lineNumber = 1;
        bool more = input.Next(line); // the header
        // The position is checked before a line is taken, so a line begun just under the limit of
        // 1,048,576 bytes is still tallied whole. A header that reaches past the limit leaves no
        // line to tally.
        while (more && input.Position() < kLookBytes && input.Next(line)) {
            ++lineNumber;
            SplitLine(line, fields.size(), tokens);
            TallyLine(tokens, lineNumber, fields.size(), columns_.numeric, nullptr, symbols,
                      tallies);
        }
    } else {
        TableRecord record;
        std::vector<char> unquoted;
        bool more = table_.records.Next(record); // the header
        while (more && input.Position() < kLookBytes && table_.records.Next(record)) {
            // As large as the record, for the cells' text without quotes; the tokens may point
            // into it, so it has to stay unchanged until they are tallied.
            unquoted.resize(record.text.size());
            SplitCells(record.text, table_.format, fields.size() + 1, tokens, unquoted.data());
            TallyLine(tokens, record.firstLine, fields.size(), columns_.numeric, nullptr, symbols,
                      tallies);
        }
        table_.records.Restart();
    }
    // Next returns false at the end and on a read error alike; only this tells them apart.
    if (input.Failed()) {
        verdict_.Fail(msg::kCannotRead);
    }
    input.Rewind();
    return Settle(form, tallies);
}

bool FormStage::SizeStrings(std::vector<int>& widths) {
    const FieldList& stored = columns_.stored;
    widths.assign(stored.size(), 0);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (IsAttribute(stored[i]) && stored[i].type == FieldKind::String) {
            // Under Fit the 1 is only a mark that tells MeasureStrings which columns to measure.
            // For String, Integer, String with a fixed width of 80 the result is 80, 0, 80; under
            // Fit it starts as 1, 0, 1.
            widths[i] = options_.stringWidths == StringWidths::Fit ? 1 : options_.stringWidth;
        }
    }
    return options_.stringWidths != StringWidths::Fit || MeasureStrings(widths);
}

// The same index picks a stored column's width and a line's token, so the stored columns must
// stand in the order of the header's fields. The widths change only once the whole reading has
// succeeded.
bool FormStage::MeasureStrings(std::vector<int>& widths) {
    // Only the String cells are looked at, as the run reads them, up to the
    // first line whose values do not match the header: the run stores
    // none past it, unless it leaves such lines out and goes on.
    std::vector<std::size_t> strings;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] != 0) {
            strings.push_back(i);
        }
    }
    LineReader& input = table_.input;
    const std::size_t fieldCount = columns_.fields.size();
    const bool skipBad = options_.badLines == BadLines::Skip;
    std::vector<std::size_t> longest(fieldCount, 0);
    std::vector<std::string_view> tokens;
    // Returns whether to read on. A line with the wrong number of cells adds nothing to the
    // lengths, which count bytes, not characters.
    const auto measure = [&] {
        if (tokens.size() != fieldCount) {
            return skipBad;
        }
        for (const std::size_t i : strings) {
            longest[i] = std::max(longest[i], tokens[i].size());
        }
        return true;
    };
    constexpr unsigned kLinesACancelLook = 4096;
    unsigned sinceLook = 0;
    bool more = true;
    if (table_.plainTabs) {
        std::string_view line;
        input.Next(line); // the header
        while (more && input.Next(line)) {
            // Passed over before the cells are counted, or a blank line in a table of several
            // columns would end the measuring as a mismatch.
            if (line.empty()) {
                continue;
            }
            SplitLine(line, fieldCount, tokens);
            // Cancellation is looked at after 4096 measured lines, then 8192 and so on. A mismatch
            // ends the loop the same way, so the check after the loop decides which it was.
            more = measure() && (++sinceLook % kLinesACancelLook != 0 || !Cancelled());
        }
    } else {
        TableRecord record;
        std::vector<char> unquoted;
        table_.records.Next(record); // the header
        while (more && table_.records.Next(record)) {
            if (record.open) {
                break; // a quote left open stops the run there
            }
            if (record.text.empty()) {
                continue;
            }
            unquoted.resize(record.text.size());
            SplitCells(record.text, table_.format, fieldCount + 1, tokens, unquoted.data());
            more = measure() && (++sinceLook % kLinesACancelLook != 0 || !Cancelled());
        }
        table_.records.Restart();
    }
    if (input.Failed()) {
        return verdict_.Fail(msg::kCannotRead);
    }
    if (Cancelled()) {
        verdict_.Decide(RunOutcome::Cancelled, msg::kCancelled);
        return false;
    }
    for (const std::size_t i : strings) {
        // A column whose cells are all empty gets 1, a longest value of 12 bytes gives 12, and
        // anything above kMaxStringWidth is held to it.
        widths[i] = static_cast<int>(std::clamp<std::size_t>(longest[i], 1, kMaxStringWidth));
    }
    input.Rewind();
    return true;
}

TableForm FormStage::Settle(const TableForm& used, const std::vector<MarkTally>& tallies) const {
    TableForm form = used;
    // Where marks are not tallied, or there is not one tally per column, the copy keeps the marks
    // already used and so compares equal to `used`.
    if (Tallying() && tallies.size() == columns_.fields.size()) {
        form.marks = DecideMarks(tallies, columns_.integer);
    }
    return form;
}

} // namespace varnoke
