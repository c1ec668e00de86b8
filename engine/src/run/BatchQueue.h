// Hands batches of lines from the threads that parse the input to the
// threads that write them through the shapefile library, so that parsing
// and writing overlap. A fixed set of batches circulates, which bounds the
// memory in flight.
//
// Batches are numbered in the order their lines come in the table. Parsers
// may fill them in any order (with two parsers, each takes the next lines
// while the other is busy); every writer takes them in their order, and a
// batch is empty again once each writer has put it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "files/SysSync.h"

namespace varnoke {

// Why a line stopped the run.
enum class StopKind : std::uint8_t {
    Cells,       // its number of cells is not the header's
    EmptyPoint,  // its X or its Y cell is empty
    Unplaceable, // its point is not finite
    OpenQuote,   // a quoted cell of it was never closed
    // Its X or its Y is not a plain number (BadLines::Skip only; a stopping
    // run reads such a cell as what it shows).
    NotPlainPoint,
};

// A line a run left out (BadLines::Skip).
struct SkippedLine {
    long line = 0;
    StopKind kind = StopKind::Cells;
    std::size_t cells = 0;
    std::string text; // its first line, as read
};

// What a parser found in the lines of one batch that ends the run's
// conversion (the writers act on it in the batches' order).
struct BatchEnd {
    // A line whose values do not fit the header, or whose point no reader
    // could place: `count` records come before it. 0 for none.
    long stopLine = 0;
    std::string stopText; // its first line, as read
    StopKind stopKind = StopKind::Cells;
    std::size_t stopCells = 0; // its cells
    // A line whose bytes are not in the table's character set (see
    // ParseResult's NotUtf8 and NotNamed). 0 for none.
    long textLine = 0;
    bool textNotUtf8 = false;
    // The input ended in the batch: every line of the table was read, or
    // reading failed, or stopped at bytes the decoder could not decode.
    bool inputEnd = false;
    bool readFailed = false;
    bool decodeFailed = false;
};

// Where a record of a batch begins, where records may span lines (a table
// read with quotes).
struct RecordStart {
    long line = 0;               // its first line
    std::size_t firstLength = 0; // the bytes of its first line
    bool open = false;           // a quote was left open
};

// Cells of one numeric column that a note counts: how many, and the first.
struct CellSample {
    long count = 0;
    long firstLine = 0; // the first such, 0 for none
    std::string firstText;

    void Add(std::string_view cell, long line) {
        if (count++ == 0) {
            firstLine = line;
            firstText.assign(cell);
        }
    }
    // Takes in the sample of later lines.
    void Merge(const CellSample& later) {
        if (count == 0) {
            *this = later;
        } else {
            count += later.count;
        }
    }
};

// The cells of one numeric column that the run reads otherwise than as
// plain numbers.
struct OddCells {
    CellSample odd;       // not plain numbers: read by the digit filter
    CellSample fractions; // Integer cells whose integer part drops digits
    CellSample degrees;   // coordinates read as degrees, minutes and seconds
};

// The values of one String column that were longer than its width, and so
// cut to it.
struct CutCells {
    long count = 0;
    long firstLine = 0;      // the first such, 0 for none
    std::size_t longest = 0; // the bytes of the longest
};

struct Batch {
    std::uint64_t sequence = 0;
    // The lines, their text back to back, and where each one ends.
    std::vector<char> text;
    std::vector<std::size_t> ends;
    long firstLine = 0; // the number of the first line (1 is the header)
    // Read with quotes: where each record begins; otherwise empty, each
    // record a line.
    std::vector<RecordStart> starts;
    // Per field, the odd cells of the records the batch converts; empty
    // where none has any.
    std::vector<OddCells> odd;
    // The lines left out, in order.
    std::vector<SkippedLine> skipped;
    // Per field, the values the batch's records cut; empty where none cuts
    // any.
    std::vector<CutCells> cuts;
    // `count` table records, back to back, and the x and y of each.
    std::vector<char> records;
    std::vector<double> coordinates;
    std::size_t count = 0;
    BatchEnd end;
    int holders = 0; // writers that have not put it back
};

class BatchQueue {
public:
    BatchQueue(std::size_t batches, std::size_t recordsPerBatch, std::size_t recordLength,
               int writers);

    // The parsing side: an empty batch to fill, or null once the queue is
    // cancelled.
    Batch* TakeEmpty();
    // A batch filled with its number set, or one given back unused.
    void PutFull(Batch* batch);
    void PutUnused(Batch* batch);
    // No batch numbered `count` or higher will come.
    void Finish(std::uint64_t count);

    // The writing side: the next batch in order for `writer` (0 to
    // writers - 1), or null once every batch has been taken, or the queue is
    // cancelled.
    Batch* TakeFull(int writer);
    void PutEmpty(Batch* batch);
    // The filled batches `writer` has not taken yet.
    std::size_t Queued(int writer);
    // Stops both sides at their next batch.
    void Cancel();

    // What a thread does that would wait for a batch, before it waits:
    // true when it did some of it (and may do more). Set before the
    // threads start.
    void SetWorkWhileWaiting(std::function<bool()> work) { work_ = std::move(work); }

private:
    // Returns, under `lock`, once `ready` holds.
    template <typename Ready> void WaitUntil(std::unique_lock<sys::Mutex>& lock, Ready ready);

    std::vector<Batch> batches_;
    sys::Mutex mutex_;
    sys::Condition changed_;
    std::deque<Batch*> empty_;
    std::vector<Batch*> full_;         // in any order
    std::vector<std::uint64_t> next_;  // per writer, the number it takes next
    std::uint64_t count_ = UINT64_MAX; // batches that will come in all
    int writers_;
    bool cancelled_ = false;
    std::function<bool()> work_;
};

} // namespace varnoke
