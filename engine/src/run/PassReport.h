#pragma once

// What one pass over the table found: how it ended, the line that stopped
// it, the records written, the lines left out, the cells that were not
// plain numbers or were cut, and the decimal marks the numeric columns
// showed. The writing side fills it from the batches in the table's order;
// the publication and the notes read it. A pass that begins again starts
// from an empty report.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <varnoke/engine.h>
#include <varnoke/values.h>

#include "run/BatchQueue.h"

namespace varnoke {

struct PassReport {
    long recordCount = 0;
    long stoppedLine = 0;       // the line that stopped the run, 0 for none
    std::string errorLine;      // its text
    BatchEnd stop;              // what stopped the run
    std::vector<OddCells> odd;  // per field
    std::vector<CutCells> cuts; // per field
    std::vector<MixedMarkColumn> mixed;
    std::vector<MarkTally> tallies; // what the whole table showed, per field
    // BadLines::Skip: the lines left out, the first of them, and where the
    // next one goes in the set's list.
    long skippedCount = 0;
    std::vector<SkippedLine> firstSkipped;
    std::uint64_t skippedOffset = 0;

    void MergeCuts(const std::vector<CutCells>& batch) {
        for (std::size_t i = 0; i < batch.size(); ++i) {
            CutCells& cell = cuts[i];
            if (batch[i].count != 0 && cell.count == 0) {
                cell.firstLine = batch[i].firstLine;
            }
            cell.count += batch[i].count;
            cell.longest = std::max(cell.longest, batch[i].longest);
        }
    }
    void MergeOddCells(const std::vector<OddCells>& batch) {
        for (std::size_t i = 0; i < batch.size(); ++i) {
            odd[i].odd.Merge(batch[i].odd);
            odd[i].fractions.Merge(batch[i].fractions);
            odd[i].degrees.Merge(batch[i].degrees);
        }
    }
};

// The most lines left out that a run's note names.
constexpr std::size_t kNamedSkips = 10;

// What is wrong with a line of `cells` cells of a table whose header has
// `fieldCount`: "has an empty X or Y".
std::string LineFault(StopKind kind, std::size_t cells, std::size_t fieldCount);

} // namespace varnoke
