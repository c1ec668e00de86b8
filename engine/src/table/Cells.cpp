/*
 * Splits records into cells and joins lines into records where a quoted cell runs over a line
 * break. RecordReader::Next asks QuoteOpenAfter of each line whether a quote is still open, and
 * goes on joining lines until it is closed; SplitCells then cuts the joined text. QuoteOpenAfter
 * and SplitCells must agree on where a quoted cell starts and ends, or a record would be joined by
 * one rule and cut by another.
 */
#include "table/Cells.h"

#include <cstdint>

#include "table/Tokens.h"

namespace varnoke {

// Each turn of the loop starts at a cell's start or, when `open`, inside a quoted cell. With
// commas, `a,"b` leaves a quote open, while `a"b` does not, its quote being in mid-cell.
bool QuoteOpenAfter(std::string_view line, char separator, bool open) {
    const char* p = line.data();
    const char* const end = p + line.size();
    // Most lines hold no quote at all.
    if (!open && std::memchr(p, '"', line.size()) == nullptr) {
        return false;
    }
    for (;;) {
        if (open) {
            const char* quote = FindByte(p, end, '"');
            if (quote == end) {
                return true;
            }
            if (quote + 1 < end && quote[1] == '"') {
                p = quote + 2; // a quote within the cell
                continue;
            }
            open = false;
            p = quote + 1;
        } else if (p < end && *p == '"') {
            open = true; // at a cell's start
            ++p;
            continue;
        }
        // After a closing quote the rest of the cell is passed over as plain text, so a further
        // quote there opens nothing.
        const char* next = FindByte(p, end, separator);
        if (next == end) {
            return false;
        }
        p = next + 1;
    }
}

// `unquoted` can't overflow, as each quoted cell loses at least its opening quote. The cells lie
// in it back to back, and the views hold only while both it and the record's text stay in place.
void SplitCells(std::string_view record, const TableFormat& format, std::size_t limit,
                std::vector<std::string_view>& cells, char* unquoted) {
    cells.clear();
    const char separator = SeparatorChar(format.separator);
    const char* p = record.data();
    const char* const end = p + record.size();
    char* out = unquoted;
    if (p == end) {
        return;
    }
    for (;;) {
        // Runs of separators, leading and trailing ones too, make no cells here: `,a,,b,` gives
        // two. With emptyCells the same text gives five, the first, third and last empty.
        if (!format.emptyCells) {
            while (p < end && *p == separator) {
                ++p;
            }
            if (p == end) {
                return;
            }
        }
        if (format.quotes && p < end && *p == '"') {
            char* const start = out;
            ++p;
            for (;;) {
                const char* quote = FindByte(p, end, '"');
                std::memcpy(out, p, static_cast<std::size_t>(quote - p));
                out += quote - p;
                if (quote == end) {
                    p = end; // left open: the record is refused by its reader
                    break;
                }
                if (quote + 1 < end && quote[1] == '"') {
                    *out++ = '"';
                    p = quote + 2;
                    continue;
                }
                p = quote + 1;
                break;
            }
            // What follows the closing quote, as it is.
            const char* next = FindByte(p, end, separator);
            std::memcpy(out, p, static_cast<std::size_t>(next - p));
            out += next - p;
            cells.emplace_back(start, static_cast<std::size_t>(out - start));
            p = next;
        } else {
            const char* next = FindByte(p, end, separator);
            cells.emplace_back(p, static_cast<std::size_t>(next - p));
            p = next;
        }
        // The limit is tested after a cell is added, so a limit of 0 still yields one cell.
        if (cells.size() >= limit || p == end) {
            return;
        }
        ++p; // past the separator
    }
}

std::size_t CountCells(std::string_view record, const TableFormat& format) {
    std::size_t count = 0;
    if (IsPlainTabs(format)) {
        ForEachToken(record, [&count](std::string_view) {
            ++count;
            return true;
        });
        return count;
    }
    std::vector<std::string_view> cells;
    std::string unquoted(record.size(), '\0');
    SplitCells(record, format, SIZE_MAX, cells, unquoted.data());
    return cells.size();
}

bool RecordReader::Next(TableRecord& record) {
    std::string_view line;
    if (!lines_.Next(line)) {
        return false;
    }
    record.firstLine = ++linesRead_;
    record.firstLength = line.size();
    record.open = false;
    if (!quotes_ || !QuoteOpenAfter(line, separator_, false)) {
        record.text = line;
        return true;
    }
    // A quoted cell runs on over the line break.
    joined_.assign(line);
    for (bool open = true; open;) {
        // The size is tested before a line is read, so the last line joined may take the record
        // past kRecordBytes. The line after it is left for the next record.
        if (joined_.size() - record.firstLength > kRecordBytes || !lines_.Next(line)) {
            record.open = true;
            break;
        }
        ++linesRead_;
        joined_ += '\n';
        joined_.append(line);
        // Only the new line is scanned, carrying on from the open state, so a long record is not
        // gone over again for every line.
        open = QuoteOpenAfter(line, separator_, true);
    }
    record.text = joined_;
    return true;
}

} // namespace varnoke
