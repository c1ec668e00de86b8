#pragma once

// The parsers of one pass: each takes batches of the table's lines from the
// shared reading side (LineSource), splits them into cells and lays out
// their records and points in the batch as the pass's ParseContext says,
// and hands the batch to the writers through the queue. What a line shows
// that ends or marks the pass (a stop, a line not in the character set,
// cells cut or not plain numbers, lines left out) goes in the batch; the
// decimal marks the numeric columns showed come back from ParseLines.
//
// ParseContext is built once a pass and copied into the parsers: the hot
// loop reads only it, never the run's options.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <varnoke/engine.h>
#include <varnoke/values.h>

#include "files/IoThread.h"
#include "files/SysSync.h"
#include "run/BatchQueue.h"
#include "run/RecordLayout.h"
#include "text/Charset.h"

namespace varnoke {

struct RunColumns;
struct TableForm;
struct TableSource;

// What the parsers read of a pass.
struct ParseContext {
    std::size_t fieldCount = 0;
    int recordLength = 0;
    std::vector<ColumnPlan> plans;    // per field
    std::vector<std::size_t> numeric; // the numeric columns' indexes
    NumberSymbols symbols;            // of the table's character set, as read
    TableFormat format;               // how the lines divide into cells
    bool plainTabs = false;           // by the plain TAB rules
    Charset charset;                  // the table's, as read
    bool provisional = false;         // taken for UTF-8 until a line is not
    bool named = false;               // in the set the user named: every line checked
    bool tallying = false;            // the decimal marks are decided from the values
    bool skipBad = false;             // lines that do not fit are left out
    // Lines past a stopping one are still looked at.
    bool Scanning() const { return tallying || provisional || named; }
};

// The context of a pass over `table`, read as `form` says into records laid
// out as `layout` says; `tallying`: the decimal marks are decided from the
// values; `skipBad`: lines that do not fit are left out.
ParseContext ContextOf(const RunColumns& columns, const TableForm& form, const TableSource& table,
                       const RecordLayout& layout, bool tallying, bool skipBad);

// The reading side's place in the table, shared by the parsers.
struct LineSource {
    sys::Mutex mutex;
    std::uint64_t next = 0; // the next batch's number
    long line = 0;          // the lines read
    bool done = false;
    // No more lines are needed (set by any thread).
    std::atomic<bool> stop{false};
    // The first batch with a line that stops the run.
    std::atomic<std::uint64_t> stopBatch{UINT64_MAX};
};

class LineParsers {
public:
    // `bytesRead`: where the reading side says how far it has read; `io`:
    // the thread of the files' buffers, helped where it has no thread.
    LineParsers(ParseContext context, TableSource& table, IoThread& io,
                std::atomic<std::uint64_t>& bytesRead)
        : context_(std::move(context)), table_(table), io_(io), bytesRead_(bytesRead) {}

    // Parses batches of at most `maxLines` lines until the input or the
    // queue ends, writing the files' buffers between batches when
    // `writesBuffers`; returns what the lines showed of the decimal marks.
    // Run by each parser thread.
    std::vector<MarkTally> ParseLines(BatchQueue& queue, LineSource& source, std::size_t maxLines,
                                      bool writesBuffers);
    // A parser ran out of memory (and cancelled the queue).
    bool NoMemory() const { return noMemory_.load(); }
    const ParseContext& Context() const { return context_; }

private:
    struct ParserState;
    enum class TextFault { None, NotUtf8, NotNamed };

    bool ReadChunk(LineSource& source, BatchQueue& queue, Batch& batch, std::size_t maxLines);
    void ReadRecords(LineSource& source, BatchQueue& queue, Batch& batch, std::size_t maxLines);
    // Marks `batch` the last, with how the input ended.
    void EndOfInput(LineSource& source, BatchQueue& queue, Batch& batch);
    void ParseBatch(Batch& batch, LineSource& source, ParserState& state) const;
    // `kPlainTabs`: the table is read by the plain TAB rules, whose cells
    // are never empty and whose records are lines.
    template <bool kPlainTabs>
    void ParseBatchAs(Batch& batch, LineSource& source, ParserState& state) const;
    // False when the X or the Y cell is empty (only `kEmptyCells` may be);
    // `plain` false when some number cell is not a plain number.
    // `cut` true when some String value was longer than its column.
    template <bool kEmptyCells>
    bool FormatRecord(const std::vector<std::string_view>& tokens, ParserState& state, char* record,
                      double* point, bool& plain, bool& cut) const;
    // `ascii`: the line is known to be all ASCII.
    TextFault CheckText(std::string_view line, bool ascii) const;
    std::size_t Cut(std::string_view text, std::size_t maxBytes) const {
        return SafeCut(text, maxBytes, context_.charset);
    }

    const ParseContext context_;
    TableSource& table_;
    IoThread& io_;
    std::atomic<std::uint64_t>& bytesRead_;
    std::atomic<bool> noMemory_{false};
};

} // namespace varnoke
