// Splitting a table's records into cells by a TableFormat other than the
// plain TAB one (which Tokens.h splits): another separator, every separator
// a cell boundary, and cells quoted as spreadsheets write them.
//
// A quoted cell starts with `"` right at the start of the cell and runs to
// the matching `"`; `""` inside it is one quote, and separators and line
// breaks inside it belong to the cell. What follows the closing quote up to
// the next separator is kept as it is (`"a"b` is `ab`). A quote anywhere
// else is an ordinary character.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <varnoke/engine.h>

#include "input/LineReader.h"

namespace varnoke {

constexpr char SeparatorChar(Separator separator) {
    switch (separator) {
    case Separator::Tab:
        return '\t';
    case Separator::Comma:
        return ',';
    case Separator::Semicolon:
        return ';';
    case Separator::Pipe:
        return '|';
    }
    return '\t';
}

// True for the format Tokens.h splits: TAB, runs of TABs one separator, no
// quotes.
constexpr bool IsPlainTabs(const TableFormat& format) {
    return format == TableFormat{};
}

// The first `c` in [p, end), or end; eight bytes at a time.
inline const char* FindByte(const char* p, const char* const end, char c) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
    while (std::endian::native == std::endian::little && end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t x = word ^ pattern;
        const std::uint64_t found = (x - kOnes) & ~x & kHighs;
        if (found != 0) {
            return p + std::countr_zero(found) / 8;
        }
        p += 8;
    }
    while (p < end && *p != c) {
        ++p;
    }
    return p;
}

// Whether a quoted cell is still open at the end of `line`, the line having
// begun inside one when `open`.
bool QuoteOpenAfter(std::string_view line, char separator, bool open);

// The cells of `record` in `cells`, but no more than `limit` of them (one
// more than a header's columns is enough to tell that a line has too many).
// A quoted cell's text, its quotes taken out, is written to `unquoted`,
// which holds at least record.size() bytes; the others point into `record`.
void SplitCells(std::string_view record, const TableFormat& format, std::size_t limit,
                std::vector<std::string_view>& cells, char* unquoted);

// The number of cells in `record`.
std::size_t CountCells(std::string_view record, const TableFormat& format);

// The most bytes a record may take beyond its first line: a quote left open
// would otherwise make the rest of the table one record.
inline constexpr std::size_t kRecordBytes = std::size_t{1} << 20;

// One record of a table read by a format with quotes: one line, or several
// where a quoted cell holds line breaks (joined again with LF).
struct TableRecord {
    std::string_view text;
    long firstLine = 0;          // 1-based, as the lines are counted
    std::size_t firstLength = 0; // the length of its first line within `text`
    // A quote was left open: the record ran past kRecordBytes or to the
    // table's end.
    bool open = false;
};

// Reads the records of a table from its lines. Without quotes a record is a
// line.
class RecordReader {
public:
    RecordReader(LineReader& lines, const TableFormat& format)
        : lines_(lines), separator_(SeparatorChar(format.separator)), quotes_(format.quotes) {}

    // The next record, valid until the next call; false at the end of the
    // input and on a read error.
    bool Next(TableRecord& record);
    // The lines read so far.
    long Lines() const { return linesRead_; }
    void Restart() { linesRead_ = 0; }
    // Records are read by `format` from now on.
    void Use(const TableFormat& format) {
        separator_ = SeparatorChar(format.separator);
        quotes_ = format.quotes;
    }

private:
    LineReader& lines_;
    char separator_;
    bool quotes_;
    long linesRead_ = 0;
    std::string joined_;
};

} // namespace varnoke
