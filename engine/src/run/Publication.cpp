#include "run/Publication.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "files/FileOps.h"
#include "files/OutputSet.h"
#include "files/SysFile.h"
#include "files/SysInfo.h"
#include "input/LineReader.h"
#include "run/PassReport.h"
#include "run/SetWriter.h"
#include "run/Verdict.h"

namespace varnoke {

// How a run ends, and what it leaves on disk. Every file of the set and the
// log is made unnamed (see OutputSet) and named only at the end, so a run
// that is killed leaves nothing, and neither does one that is refused:
//
//   Completed  the set (.shp, .shx, .dbf, .cpg, and .prj when asked for) and
//              its log "Record Count: N".
//   Stopped    the set with the points of the lines before the stopping
//              line, and a log "Erorr Line: <line>" then "Record Count: -1".
//   Cancelled  only a log "Record Count: -1".
//   Failed     only a log "Record Count: -1", where that could be written.
//   Refused    nothing; an older log is left as it was.
//
// Cancelled, Failed and Refused show one message; the others none. An older
// .shx, .cpg, .prj or .LOG of the base is replaced by name when the run
// publishes its own.

namespace {

// True when something, a dangling link included, has the name `path`.
bool NameExists(const std::string& path) {
    return sys::KindAt(path) != sys::NameKind::None;
}

// True when a file of the run can be published under `path`: nothing has
// that name, or something that a rename replaces (not a folder).
bool NameReplaceable(const std::string& path) {
    return sys::KindAt(path) != sys::NameKind::Folder;
}

bool IsSameFile(const LineReader& input, const std::string& path) {
    TableIdentity named;
    return sys::IdentityAt(path, named) == sys::Error::None &&
           named.device == input.Identity().device && named.inode == input.Identity().inode;
}

// The log's text as this system's text files have it: on Windows, its
// lines end in CR LF.
std::string LogText(const std::string& lines) {
    const std::string_view end = sys::kTextLineEnd;
    if (end == "\n") {
        return lines;
    }
    std::string text;
    for (const char c : lines) {
        if (c == '\n') {
            text += end;
        } else {
            text += c;
        }
    }
    return text;
}

// The text of a format with one value.
template <typename Value> std::string Printf(const char* format, Value value) {
    const int length = std::snprintf(nullptr, 0, format, value);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, format, value);
    return text;
}

} // namespace

bool CheckNames(SetWriter& writer, const LineReader& input, const RunOptions& options,
                Verdict& verdict) {
    const OutputSet& set = writer.Set();
    const bool skipBad = options.badLines == BadLines::Skip;
    // Names differ in case here, so test both the names given to the library
    // and the lower-case files it would create: an existing set is never
    // overwritten, unless the run is to replace it. A dangling link counts:
    // something has that name.
    for (const char* extension : {".SHP", ".DBF", ".shp", ".dbf"}) {
        const std::string name = writer.Base() + extension;
        if (!options.overwrite && NameExists(name)) {
            verdict.existingFile = sys::StoredName(name); // as the folder spells it
            return verdict.Refuse(msg::kShpExists, verdict.existingFile);
        }
        // The set replaced is renamed aside: a folder cannot be, nor can the
        // input lose its name.
        if (options.overwrite && IsSameFile(input, name)) {
            return verdict.Refuse(msg::kInputIsOutput);
        }
        if (options.overwrite && !NameReplaceable(name)) {
            if (extension[1] == 'S' || extension[1] == 's') {
                return verdict.Refuse(msg::kCannotCreateShp, name);
            }
            return verdict.Refuse(msg::kCannotCreateDbf);
        }
    }
    // Publishing replaces these names; an input among them would lose its
    // name.
    const bool prj = !options.prj.empty();
    for (SetFile file :
         {SetFile::Shx, SetFile::Cpg, SetFile::Log, SetFile::Prj, SetFile::Skipped}) {
        if ((file != SetFile::Prj || prj) && (file != SetFile::Skipped || skipBad) &&
            IsSameFile(input, set.Name(file))) {
            return verdict.Refuse(msg::kInputIsOutput);
        }
    }
    // A folder of such a name could not be replaced at the end.
    if (!NameReplaceable(set.Name(SetFile::Shx))) {
        return verdict.Refuse(msg::kCannotCreateShp, set.Name(SetFile::Shx));
    }
    if (!NameReplaceable(set.Name(SetFile::Cpg))) {
        return verdict.Refuse(msg::kCannotCreateDbf);
    }
    if (!NameReplaceable(set.Name(SetFile::Log)) ||
        (skipBad && !NameReplaceable(set.Name(SetFile::Skipped)))) {
        return verdict.Refuse(msg::kCannotCreateLog);
    }
    if (prj && !NameReplaceable(set.Name(SetFile::Prj))) {
        return verdict.Refuse(msg::kCannotCreatePrj);
    }
    return true;
}

void Publish(const Publishing& run, Verdict& verdict) {
    SetWriter& writer = run.writer;
    OutputSet& set = writer.Set();
    const PassReport& report = run.report;
    // The headers, the index and the last buffered bytes are written only
    // when the set is closed: close it before the log may say it is whole.
    writer.Close();
    if (run.context.failed || run.context.noMemory) {
        return (void)verdict.Fail(run.context.noMemory ? msg::kNoMemory : msg::kCannotWrite);
    }
    if (!run.input.Unchanged()) {
        return (void)verdict.Fail(msg::kCannotRead); // the table changed under the run
    }
    if (run.options.cancel != nullptr && run.options.cancel->load(std::memory_order_relaxed)) {
        return verdict.Decide(RunOutcome::Cancelled, msg::kCancelled);
    }
    std::string log;
    if (report.stoppedLine != 0) {
        log = Printf(msg::kLogErrorLine, report.errorLine.c_str());
    }
    log += Printf(msg::kLogRecordCount, report.stoppedLine != 0 ? -1L : report.recordCount);
    if (!writer.WriteWhole(SetFile::Log, LogText(log))) {
        return (void)verdict.Fail(msg::kCannotWrite);
    }
    // On the disk before any of it is named, and before an older set goes
    // aside (see OutputSet).
    if (!set.SyncFiles()) {
        return (void)verdict.Fail(msg::kCannotWrite, set.SyncFailure());
    }
    // An older set to be replaced is renamed aside first, and back again
    // where the new one cannot be published.
    if (run.options.overwrite) {
        switch (set.SetAsideOld()) {
        case OutputSet::SetAside::Done:
            break;
        case OutputSet::SetAside::Taken:
            verdict.existingFile = NameExists(set.Name(SetFile::Dbf)) ? set.Name(SetFile::Dbf)
                                                                      : writer.Base() + ".DBF";
            return (void)verdict.Refuse(msg::kShpExists,
                                        verdict.existingFile); // another run is publishing it
        case OutputSet::SetAside::Failed:
            return (void)verdict.Fail(msg::kCannotWrite);
        }
    }
    switch (set.PublishSet()) {
    case OutputSet::Publication::Done:
        break;
    case OutputSet::Publication::NameTaken:
        // Another run publishes its set under these names: the old set,
        // aside, is replaced by that one.
        set.RemoveOld();
        verdict.existingFile =
            NameExists(set.Name(SetFile::Dbf)) ? set.Name(SetFile::Dbf) : set.Name(SetFile::Shp);
        return (void)verdict.Refuse(msg::kShpExists,
                                    verdict.existingFile); // another run got there first
    case OutputSet::Publication::Busy:
        // Another program holds an older file the set replaces: the user
        // is told which.
        return (void)verdict.Fail(msg::kCannotWrite, set.BusyName());
    case OutputSet::Publication::Failed:
        set.RestoreOld();
        return (void)verdict.Fail(msg::kCannotWrite);
    }
    if (!set.PublishLog()) {
        set.Withdraw();
        set.RestoreOld();
        return (void)verdict.Fail(msg::kCannotWrite, set.BusyName()); // named where it was held
    }
    if (!set.SyncNames()) {
        set.Withdraw();
        set.RestoreOld();
        return (void)verdict.Fail(msg::kCannotWrite, set.SyncFailure());
    }
    set.RemoveOld();
    if (run.options.progress) {
        run.options.progress(ConversionProgress{run.bytesRead.load(std::memory_order_relaxed),
                                                run.input.Size(), report.recordCount});
    }
    verdict.Decide(report.stoppedLine != 0 ? RunOutcome::Stopped : RunOutcome::Completed, nullptr);
}

void PublishFailureLog(SetWriter& writer) {
    // The set is not published; the log says the run did not complete.
    writer.Close();
    if (writer.HasSet() &&
        (writer.Set().Has(SetFile::Log) || writer.Set().Make(SetFile::Log) >= 0) &&
        writer.WriteWhole(SetFile::Log, LogText(Printf(msg::kLogRecordCount, -1L)))) {
        writer.Set().PublishLog();
    }
}

} // namespace varnoke
