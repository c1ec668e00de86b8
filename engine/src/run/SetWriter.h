#pragma once

// The set's writer: creates the set's files under their unnamed names
// (see OutputSet) from the table's character set, the stored columns and
// their widths; appends the batches' records, points and left-out lines in
// the table's order; writes a file whole (the .prj, the log); and closes the
// set, with the headers the library's close does not write. It hands on the
// set (its names, for the publication) and the table as created (for the
// record layout).

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include <shapefil.h>

#include <varnoke/engine.h>

#include "files/FileOps.h"
#include "files/OutputSet.h"
#include "run/BatchQueue.h"
#include "shape/PointAppend.h"
#include "text/Charset.h"

namespace varnoke {

struct PassReport;
struct RunColumns;
class Verdict;

class SetWriter {
public:
    SetWriter(HookContext& context, const FileOps& ops) : context_(context), ops_(ops) {}
    ~SetWriter() { Close(); }
    SetWriter(const SetWriter&) = delete;
    SetWriter& operator=(const SetWriter&) = delete;

    // A set of the base `base`, nothing of it made yet.
    void Begin(const std::string& base);
    // The set given up and a new one begun, for a pass that begins again.
    void Renew();
    bool HasSet() const { return set_.has_value(); }
    OutputSet& Set() { return *set_; }
    const OutputSet& Set() const { return *set_; }
    const std::string& Base() const { return base_; }
    DBFHandle Table() const { return table_; }

    // Creates the .shp, .shx, .dbf and .cpg (the code page of `charset`,
    // none where it has none), the log, the list of lines left out where `skipBad`,
    // and the .prj where `prj` is not empty; the table's columns as
    // `columns` store them, the String ones `widths` wide. False, with the
    // run refused or failed, where one of them could not be.
    bool Create(const Charset& charset, const RunColumns& columns, const std::vector<int>& widths,
                const std::string& prj, bool skipBad, Verdict& verdict);
    void Close();
    // `file`'s text is `text`, from its start.
    bool WriteWhole(SetFile file, const std::string& text);

    // Appends the batch's records, and with `points` its points; counted
    // in `recordCount` once written.
    bool WriteRecords(const Batch& batch, bool points, long& recordCount);
    // Adds the lines `batch` left out to the set's list of them.
    bool WriteSkipped(const Batch& batch, std::size_t fieldCount, PassReport& report);
    bool AppendPoints(const Batch& batch) {
        return points_->Append(batch.coordinates.data(), batch.count) && !context_.failed;
    }
    // The points of the batches, on a thread of its own; `failed` set
    // where a write failed.
    void WritePoints(BatchQueue& queue, std::atomic<bool>& failed);

private:
    HookContext& context_;
    const FileOps& ops_;
    std::optional<OutputSet> set_;
    std::string base_;
    SHPHandle shapes_ = nullptr;
    DBFHandle table_ = nullptr;
    std::optional<PointAppender> points_; // the points of shapes_
    std::string skippedText_;
};

} // namespace varnoke
