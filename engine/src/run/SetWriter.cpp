/*
 * Makes, fills and closes the files of one output set. Begin or Renew has to come before Create,
 * because the library's hooks and the direct writes both go by the set held here; the Write calls
 * then need the handles Create opened. Records pass through the table's handle and points through
 * an appender over the shapes' handle, while the .prj and the left-out lines go straight to the
 * set's descriptors. A write that fails inside a hook shows in context_.failed, so that flag is
 * looked at besides the library's own results.
 */
#include "run/SetWriter.h"

#include <varnoke/shapeio.h>

#include "files/SysFile.h"
#include "files/SysInfo.h"
#include "run/PassReport.h"
#include "run/RecordLayout.h"
#include "run/Verdict.h"
#include "shape/TableAppend.h"

namespace varnoke {

namespace {

void SetToday(DBFHandle table) {
    int year = 0;
    int month = 0;
    int day = 0;
    if (sys::LocalDate(year, month, day)) {
        DBFSetLastModifiedDate(table, year, month, day);
    }
}

} // namespace

void SetWriter::Begin(const std::string& base) {
    base_ = base;
    set_.emplace(base_, ops_);
    context_.set = &*set_;
}

// Closes first, while the open handles still belong to the old set; emplace then destroys that set
// and builds another on the same base. Create has to run again before anything is written.
void SetWriter::Renew() {
    Close();
    set_.emplace(base_, ops_);
    context_.set = &*set_;
}

bool SetWriter::Create(const Charset& charset, const RunColumns& columns,
                       const std::vector<int>& widths, const std::string& prj, bool skipBad,
                       Verdict& verdict) {
    shapes_ = SHPCreateLL((base_ + ".SHP").c_str(), SHPT_POINT, &context_.hooks);
    // A handle alone does not prove success: openFailed tells of a file the hooks could not open
    // even where the library returned one. What was opened before a failure stays in the members
    // for Close.
    if (shapes_ == nullptr || context_.openFailed) {
        return context_.noMemory ? verdict.Refuse(msg::kNoMemory)
                                 : verdict.Refuse(msg::kCannotCreateShp, set_->Name(SetFile::Shp));
    }
    points_.emplace(shapes_);
    // The code page the table's bytes are in, or none (the library then
    // removes an old .cpg) where it could not be told.
    const std::string& cpg = charset.cpg;
    table_ =
        DBFCreateLL((base_ + ".DBF").c_str(), cpg.empty() ? nullptr : cpg.c_str(), &context_.hooks);
    if (table_ == nullptr || context_.openFailed) {
        return verdict.Refuse(context_.noMemory ? msg::kNoMemory : msg::kCannotCreateDbf);
    }
    // The end-of-file mark is written once, at the close, not after every
    // record (see Close).
    DBFSetWriteEndOfFileChar(table_, 0);
    SetToday(table_);
    if (set_->Make(SetFile::Log) < 0 || (skipBad && set_->Make(SetFile::Skipped) < 0)) {
        return verdict.Refuse(msg::kCannotCreateLog);
    }
    if (!prj.empty()) {
        if (set_->Make(SetFile::Prj) < 0) {
            return verdict.Refuse(msg::kCannotCreatePrj);
        }
        if (!WriteWhole(SetFile::Prj, prj)) {
            return verdict.Fail(msg::kCannotWrite);
        }
    }
    if (!CreateAttributeColumns(columns.stored, table_, {}, &charset, &widths)) {
        return verdict.Refuse(msg::kCannotCreateField);
    }
    // Catches a write that failed in the hooks during the steps above without any of them
    // returning an error.
    if (context_.failed) {
        return verdict.Fail(msg::kCannotWrite);
    }
    return true;
}

void SetWriter::Close() {
    // The headers of the .shp and .shx, which the library's close does
    // not write (see PointAppend.h).
    if (points_ && !points_->Finish()) {
        // Close returns nothing, so a caller learns of the failure only from this flag.
        context_.failed = true;
    }
    points_.reset();
    if (table_ != nullptr) {
        DBFSetWriteEndOfFileChar(table_, 1); // the table ends in its mark again
    }
    CloseOutputs(shapes_, table_);
    shapes_ = nullptr;
    table_ = nullptr;
}

// Cut to nothing before writing, so that 40 bytes written over 100 leave no old tail of 60. The
// chain stops at the first step that fails, so a refused write leaves the file untouched.
bool SetWriter::WriteWhole(SetFile file, const std::string& text) {
    const sys::NativeFile fd = set_->Descriptor(file);
    return fd != sys::kNoFile && ops_.Allows(FileOp::Write, set_->Name(file)) &&
           sys::Truncate(fd, 0) == sys::Error::None &&
           sys::WriteFully(fd, text.data(), text.size(), 0);
}

bool SetWriter::WriteRecords(const Batch& batch, bool points, long& recordCount) {
    // The records are laid out in full: written as they are (see
    // TableAppend.h).
    if (!AppendRecords(table_, batch.records.data(), batch.count) || context_.failed) {
        return false;
    }
    if (points && !AppendPoints(batch)) {
        return false;
    }
    // Counted once the batch is written.
    recordCount += static_cast<long>(batch.count);
    return true;
}

bool SetWriter::WriteSkipped(const Batch& batch, std::size_t fieldCount, PassReport& report) {
    skippedText_.clear();
    for (const SkippedLine& skipped : batch.skipped) {
        if (report.firstSkipped.size() < kNamedSkips) {
            report.firstSkipped.push_back(skipped);
        }
        skippedText_ += std::to_string(skipped.line);
        skippedText_ += '\t';
        skippedText_ += LineFault(skipped.kind, skipped.cells, fieldCount);
        skippedText_ += '\t';
        skippedText_ += skipped.text;
        skippedText_ += sys::kTextLineEnd;
    }
    report.skippedCount += static_cast<long>(batch.skipped.size());
    // The batch's lines go out in one write at the running offset, which moves on only after
    // success: from 0, batches of 120 and 80 bytes land at 0 and 120 and leave it at 200.
    const sys::NativeFile fd = set_->Descriptor(SetFile::Skipped);
    if (fd == sys::kNoFile || !ops_.Allows(FileOp::Write, set_->Name(SetFile::Skipped)) ||
        !sys::WriteFully(fd, skippedText_.data(), skippedText_.size(), report.skippedOffset)) {
        return false;
    }
    report.skippedOffset += skippedText_.size();
    return true;
}

void SetWriter::WritePoints(BatchQueue& queue, std::atomic<bool>& failed) {
    const HookScope scope(context_);
    bool stopped = false;
    // After a failure or a stop the loop still takes batches and hands them back unwritten until
    // the queue gives none, so that the side filling them is not left waiting for an empty one.
    while (Batch* batch = queue.TakeFull(1)) {
        if (!stopped && !AppendPoints(*batch)) {
            failed.store(true);
            queue.Cancel();
            stopped = true;
        }
        // Set after the append, so the batch that holds the stop line still has its points written
        // and only later ones are passed over.
        stopped = stopped || batch->end.stopLine != 0;
        queue.PutEmpty(batch);
    }
}

} // namespace varnoke
