// One run: the table's form decided, then pass after pass over the table
// until the whole table agrees with the form it was read by, then the set
// published. Each stage has its own file:
//
//   TableForm     the form: character set, format, decimal marks, widths
//   SetWriter     the set's files: created, appended to, closed
//   RecordLayout  the columns' plan and the records' layout, once a pass
//   LineParser    the parsers' hot loop, reading only the pass's context
//   PassReport    what a pass found, filled in the table's order
//   Publication   the names checked, the log written, the set named
//   RunNotes      the notes a run adds to its result
//   Verdict       how the run is to end: the first decision wins
//
// This file holds the run's order: the checks before anything is made, the
// passes and their threads, the restart, and the result.

#include <varnoke/engine.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <varnoke/paths.h>

#include "files/FileOps.h"
#include "files/SysInfo.h"
#include "files/ThreadClock.h"
#include "run/BatchQueue.h"
#include "run/LineParser.h"
#include "run/PassReport.h"
#include "run/Publication.h"
#include "run/RecordLayout.h"
#include "run/RunNotes.h"
#include "run/SetWriter.h"
#include "run/TableForm.h"
#include "run/Verdict.h"
#include "table/TableShape.h"

namespace varnoke {

namespace {

// What the reading thread hands back when it is done.
struct ParseResult {
    enum class End {
        Input,     // every line was read
        Line,      // a line stopped the run
        ReadError, // the input could not be read
        NotUtf8,   // a line of a table taken for UTF-8 is not: look at it whole
        NotNamed,  // a line is not valid in the set the user named
    } end = End::Input;
    long line = 0;         // End::Line, NotUtf8, NotNamed: the line
    std::string errorLine; // End::Line: its text
    // What the numeric columns' values showed of their decimal mark, over
    // the whole table (also past a stopping line).
    std::vector<MarkTally> tallies;
};

// Runs `work` on a thread of its own and keeps what it returns. The thread
// is joined when the object goes, on every path out of the scope that made
// it; `stop` is called first, so that a thread waiting for the other side
// returns.
template <typename Result> class Worker {
public:
    template <typename Work, typename Stop>
    Worker(Work&& work, Stop&& stop)
        : stop_(std::forward<Stop>(stop)),
          thread_([this, work = std::forward<Work>(work)]() mutable { result_ = work(); }) {}
    ~Worker() {
        if (thread_.joinable()) {
            stop_();
            thread_.join();
        }
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    Result& Join() {
        thread_.join();
        return result_;
    }

private:
    std::function<void()> stop_;
    Result result_;
    std::thread thread_;
};

// Why a line stopped a run whose header has `fieldCount` columns: the line's
// number and what stopped it.
std::string StopReason(long line, const BatchEnd& end, std::size_t fieldCount) {
    return "Line " + std::to_string(line) + " " +
           LineFault(end.stopKind, end.stopCells, fieldCount) + ".";
}

// True where a line stopped with too few values because two TABs in a row
// counted as one.
bool StoppedAtTwoTabs(const BatchEnd& end, std::size_t fieldCount, const TableFormat& format) {
    return IsPlainTabs(format) && end.stopKind == StopKind::Cells && end.stopCells < fieldCount &&
           end.stopText.find("\t\t") != std::string::npos;
}

// The threads a run converts the lines with: parsers, and the writer, with
// the point writes and the files' system calls on threads of their own
// where there is room for them. On fewer than four CPUs the extra threads
// only cost: the parser and the writer make the system calls at times they
// would wait for a batch. On more, two parsers; and where the records are
// narrow (as with fitted text columns) the CPUs the three writing threads
// leave parse, at most kMaxParsers: such a run waits for its parsers, not
// for its writes, where wide records keep the writers busy and more parsers
// only take the memory's time from them. A parser past two comes with each
// MiB of the table only: a small table has no work for it, and each thread
// takes its stack of the address space.
struct ThreadLayout {
    int parsers = 1;
    bool pointWriter = false;
    bool ioThread = false;
};

// The widest record with which a run has more than two parsers.
constexpr int kNarrowRecord = 256;

ThreadLayout LayoutForThisThread(std::uint64_t tableBytes, int recordLength) {
    // The CPUs the run may use, not the machine's.
    const int cpus = sys::UsableCpus();
    if (cpus < 4) {
        return ThreadLayout{1, false, false};
    }
    if (recordLength > kNarrowRecord) {
        return ThreadLayout{2, true, true};
    }
    const auto more =
        static_cast<int>(std::min<std::uint64_t>(tableBytes / kLookBytes, kMaxParsers));
    return ThreadLayout{std::clamp(std::min(cpus - 3, 2 + more), 2, kMaxParsers), true, true};
}

class Conversion {
public:
    Conversion(const FieldList& fields, const UserMessage& message, const RunOptions& options,
               RunClocks& clocks)
        : columns_(fields, options.keepXY), message_(message), options_(options),
          ops_(options.fileOps ? *options.fileOps : DefaultFileOps()), clocks_(clocks),
          scope_(context_) {
        context_.ops = &ops_;
        context_.io.CountWith(clocks_.Of(RunThread::Io));
        // Room for every file the library keeps open at once, and more.
        context_.open.reserve(16);
    }

    ~Conversion() { writer_.Close(); }

    RunResult Run(const std::string& outputPath, const std::string& inputPath);

private:
    void Convert(const std::string& outputPath, const std::string& inputPath);
    bool ConfirmCoordinates();
    ParseResult ConvertLines();
    void Say(const std::string& text) const {
        if (message_) {
            message_(text);
        }
    }
    bool Cancelled() const {
        return options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed);
    }
    void ReportProgress() {
        options_.progress(ConversionProgress{bytesRead_.load(std::memory_order_relaxed),
                                             table_.input.Size(), report_.recordCount});
    }

    const RunColumns columns_;
    const UserMessage& message_;
    const RunOptions& options_;
    const FileOps& ops_;
    RunClocks& clocks_;
    HookContext context_;
    HookScope scope_;
    Verdict verdict_;
    TableSource table_{options_.format};
    FormStage formStage_{table_, columns_, options_, verdict_};
    SetWriter writer_{context_, ops_};
    TableForm form_;                // as the current pass reads the table
    std::vector<int> stringWidths_; // per field: its String column's width, else 0
    RecordLayout layout_;           // of the current pass
    PassReport report_;             // of the current pass
    std::vector<std::string> notes_;
    std::vector<Hint> hints_;
    const bool skipBad_ = options_.badLines == BadLines::Skip;
    std::atomic<std::uint64_t> bytesRead_{0};
};

RunResult Conversion::Run(const std::string& outputPath, const std::string& inputPath) {
    try {
        Convert(outputPath, inputPath);
    } catch (const std::bad_alloc&) {
        verdict_.Fail(msg::kNoMemory);
    } catch (const std::system_error&) {
        verdict_.Fail(msg::kNoMemory); // a thread that could not be started
    }

    const FieldList& fields = columns_.fields;
    RunResult result;
    if (writer_.HasSet()) {
        result.logPath = writer_.Set().Name(SetFile::Log);
    }
    result.outcome = verdict_.Outcome();
    result.recordCount = -1;
    switch (result.outcome) {
    case RunOutcome::Completed:
        result.recordCount = report_.recordCount;
        result.mixedColumns = report_.mixed;
        break;
    case RunOutcome::Stopped:
        result.line = report_.stoppedLine;
        result.mixedColumns = report_.mixed;
        result.stopReason = StopReason(report_.stoppedLine, report_.stop, fields.size());
        if (StoppedAtTwoTabs(report_.stop, fields.size(), table_.format)) {
            result.hints.push_back({HintKind::EmptyCells});
        }
        break;
    case RunOutcome::Cancelled:
    case RunOutcome::Failed:
        PublishFailureLog(writer_);
        break;
    case RunOutcome::Refused:
        result.line = verdict_.refusalLine;
        result.existingFile = verdict_.existingFile;
        break;
    case RunOutcome::Declined:
        break;
    }
    if ((result.outcome == RunOutcome::Completed || result.outcome == RunOutcome::Stopped) &&
        skipBad_) {
        result.skippedLines = report_.skippedCount;
        result.skippedPath = writer_.Set().Name(SetFile::Skipped);
    }
    if (result.outcome == RunOutcome::Completed || result.outcome == RunOutcome::Stopped) {
        AddNotes(NoteSources{columns_, options_, form_, table_.format, layout_, report_,
                             writer_.Set().Name(SetFile::Skipped)},
                 notes_, hints_);
        result.notes = notes_;
        result.found = form_.found;
        result.hints.insert(result.hints.end(), hints_.begin(), hints_.end());
        const TextForm& text = form_.text;
        result.charset.name = text.sure ? text.charset.name : std::string();
        result.charset.cpg = text.charset.cpg;
        result.charset.converted = text.charset.convert;
        result.charset.likely = text.likely;
    }
    if (verdict_.Message() != nullptr) {
        Say(verdict_.Detail().empty() ? std::string(verdict_.Message())
                                      : verdict_.Message() + ("\n" + verdict_.Detail()));
    }
    return result;
}

void Conversion::Convert(const std::string& outputPath, const std::string& inputPath) {
    // Counts the attribute fields that get a column: one of a kind without a
    // layout does not count, as a table without columns cannot hold the
    // points' records.
    if (CountColumns(columns_.stored) == 0) {
        return (void)verdict_.Refuse(msg::kNoAttributeField);
    }
    if (options_.stringWidths == StringWidths::Fixed &&
        (options_.stringWidth < 1 || options_.stringWidth > kMaxStringWidth)) {
        return (void)verdict_.Refuse(msg::kCannotCreateField);
    }
    if (!table_.input.Open(inputPath, ops_)) {
        return (void)verdict_.Refuse(msg::kInputNotFound, inputPath);
    }
    // "dir/" or "dir/.shp" would give the set the hidden names ".shp",
    // ".dbf", ... in that folder; the base of the names is never empty.
    if (!HasFileName(outputPath)) {
        return (void)verdict_.Refuse(msg::kNoFileName, outputPath);
    }
    writer_.Begin(StripExtension(outputPath));
    if (options_.expectedInput != nullptr && table_.input.Identity() != *options_.expectedInput) {
        return (void)verdict_.Refuse(msg::kCannotRead); // not the table whose header was read
    }
    if (!CheckNames(writer_, table_.input, options_, verdict_)) {
        return;
    }
    // The table's start decides how the run reads it. The whole table,
    // read by the run, then has the last word: where it decides otherwise
    // (a late value shows the decimal comma, or contradicts it), the run
    // begins again with what the whole table says, before anything has a
    // name.
    form_ = formStage_.LookAtStart();
    if (verdict_.Decided() || !ConfirmCoordinates()) {
        return;
    }
    bool sized = false;
    for (bool again = true; again;) {
        // The widths are those of the bytes as stored: measured again where
        // the table's text is read otherwise.
        if (!sized && !formStage_.SizeStrings(stringWidths_)) {
            return;
        }
        sized = true;
        if (!writer_.Create(form_.text.charset, columns_, stringWidths_, options_.prj, skipBad_,
                            verdict_) ||
            !PlanColumns(columns_, form_, writer_.Table(), layout_, verdict_)) {
            return;
        }
        const ParseResult parsed = ConvertLines();
        if (verdict_.Decided()) {
            return;
        }
        TableForm settled = formStage_.Settle(form_, parsed.tallies);
        if (parsed.end == ParseResult::End::NotUtf8 && !formStage_.DecideTable(true, settled)) {
            return;
        }
        again = settled != form_;
        if (again) {
            writer_.Renew();
            table_.Restart(settled);
            report_ = PassReport{};
            sized = settled.text == form_.text;
            form_ = std::move(settled);
        }
    }
    Publish(Publishing{writer_, context_, table_.input, options_, report_, bytesRead_}, verdict_);
}

bool Conversion::ConfirmCoordinates() {
    const auto holds = [this](FieldRole role) {
        return std::any_of(columns_.fields.begin(), columns_.fields.end(),
                           [role](const FieldInfo& field) { return RoleOf(field) == role; });
    };
    const std::pair<FieldRole, std::pair<const char*, const char*>> axes[] = {
        {FieldRole::X, {msg::kNoXQuestion, msg::kNoXNote}},
        {FieldRole::Y, {msg::kNoYQuestion, msg::kNoYNote}}};
    for (const auto& [role, texts] : axes) {
        if (holds(role)) {
            continue;
        }
        if (!options_.confirm) {
            notes_.emplace_back(texts.second);
        } else if (!options_.confirm(texts.first)) {
            verdict_.Decide(RunOutcome::Declined, nullptr);
            return false;
        }
    }
    return true;
}

ParseResult Conversion::ConvertLines() {
    const std::size_t fieldCount = columns_.fields.size();
    report_.odd.assign(fieldCount, OddCells{});
    report_.cuts.assign(fieldCount, CutCells{});
    // The input is read and parsed on threads of their own while this one
    // writes through the library, a batch of records at a time, and with
    // room for it the points on one more thread.
    const ThreadLayout layout = LayoutForThisThread(table_.input.Size(), layout_.recordLength);
    const auto length = static_cast<std::size_t>(layout_.recordLength);
    const std::size_t batchRecords = std::max<std::size_t>(1, (std::size_t{512} << 10) / length);
    const int writers = layout.pointWriter ? 2 : 1;
    // Two batches a parser, and past two parsers one more each: a batch in
    // the writers' hands, one being parsed and one waiting.
    const int batches = layout.parsers <= 2 ? 2 + 2 * layout.parsers : 4 + layout.parsers;
    BatchQueue queue(static_cast<std::size_t>(batches), batchRecords, length, writers);
    context_.io.UseThread(layout.ioThread);
    if (!layout.ioThread) {
        queue.SetWorkWhileWaiting([this] { return context_.io.HelpOne(); });
    }
    LineSource source;
    LineParsers parsing(
        ContextOf(columns_, form_, table_, layout_, formStage_.Tallying(), skipBad_), table_,
        context_.io, bytesRead_);
    const bool scanning = parsing.Context().Scanning();
    std::optional<Worker<std::vector<MarkTally>>> parsers[kMaxParsers];
    for (int p = 0; p < layout.parsers; ++p) {
        const auto start = [&, p] {
            parsers[p].emplace(
                [this, &parsing, &queue, &source, batchRecords, writesBuffers = !layout.ioThread,
                 p] {
                    const ClockScope clock(clocks_.Of(RunThread::Parser, p));
                    return parsing.ParseLines(queue, source, batchRecords, writesBuffers);
                },
                [&queue] { queue.Cancel(); });
        };
        if (p < 2) {
            start();
            continue;
        }
        // A parser past two only speeds the run: where the system has no
        // room for its thread, the others parse without it.
        try {
            start();
        } catch (const std::system_error&) {
            break;
        }
    }
    std::atomic<bool> pointsFailed{false};
    std::optional<Worker<bool>> pointWriter;
    if (layout.pointWriter) {
        pointWriter.emplace(
            [this, &queue, &pointsFailed] {
                const ClockScope clock(clocks_.Of(RunThread::PointWriter));
                writer_.WritePoints(queue, pointsFailed);
                return true;
            },
            [&queue] { queue.Cancel(); });
    }

    // The batches in the table's order: what ends the conversion is what
    // the first of them says.
    ParseResult parsed;
    bool stopped = false;
    bool over = false;
    while (Batch* batch = queue.TakeFull(0)) {
        const BatchEnd& end = batch->end;
        if (!stopped && !verdict_.Decided() &&
            !writer_.WriteRecords(*batch, !layout.pointWriter, report_.recordCount)) {
            verdict_.Fail(context_.noMemory ? msg::kNoMemory : msg::kCannotWrite);
        }
        if (!stopped) {
            report_.MergeOddCells(batch->odd);
            report_.MergeCuts(batch->cuts);
            if (!batch->skipped.empty() && !verdict_.Decided() &&
                !writer_.WriteSkipped(*batch, fieldCount, report_)) {
                verdict_.Fail(msg::kCannotWrite);
            }
        }
        if (end.stopLine != 0 && !stopped) {
            report_.stop = end;
            stopped = true;
            parsed.end = ParseResult::End::Line;
            parsed.line = end.stopLine;
            parsed.errorLine = end.stopText;
        }
        // Past a stopping line, the lines count only where they are looked at.
        if (!stopped || scanning) {
            if (end.textLine != 0) {
                parsed.end =
                    end.textNotUtf8 ? ParseResult::End::NotUtf8 : ParseResult::End::NotNamed;
                parsed.line = end.textLine;
                over = true;
            } else if (end.inputEnd && end.readFailed) {
                parsed.end = ParseResult::End::ReadError;
            } else if (end.inputEnd && end.decodeFailed) {
                // The line after the last one read holds the bytes the set
                // has no character for.
                parsed.end = ParseResult::End::NotNamed;
                parsed.line = batch->firstLine + static_cast<long>(batch->ends.size());
            }
        }
        queue.PutEmpty(batch);
        if (!verdict_.Decided() && Cancelled()) {
            verdict_.Decide(RunOutcome::Cancelled, msg::kCancelled);
        }
        if (verdict_.Decided() || over) {
            source.stop = true;
            queue.Cancel();
        } else if (options_.progress) {
            ReportProgress();
        }
    }
    std::vector<std::vector<MarkTally>> tallies;
    for (auto& parser : parsers) {
        if (parser) {
            tallies.push_back(std::move(parser->Join()));
        }
    }
    if (pointWriter) {
        pointWriter->Join();
    }
    if (parsing.NoMemory()) {
        verdict_.Fail(msg::kNoMemory);
    }
    if (pointsFailed || context_.failed) {
        verdict_.Fail(context_.noMemory ? msg::kNoMemory : msg::kCannotWrite);
    }
    switch (parsed.end) {
    case ParseResult::End::Input:
        break;
    case ParseResult::End::ReadError:
        verdict_.Fail(msg::kCannotRead);
        break;
    case ParseResult::End::Line:
        report_.stoppedLine = parsed.line;
        report_.errorLine = std::move(parsed.errorLine);
        break;
    case ParseResult::End::NotUtf8:
        break; // the run looks at the whole table, and begins again
    case ParseResult::End::NotNamed:
        verdict_.refusalLine = parsed.line;
        verdict_.Refuse(msg::kNotInCharset);
        break;
    }
    // The decimal marks the parsers saw, over the whole table.
    if (formStage_.Tallying()) {
        parsed.tallies.assign(fieldCount, MarkTally{});
        for (const auto& part : tallies) {
            for (std::size_t i = 0; i < part.size(); ++i) {
                parsed.tallies[i].Merge(part[i]);
            }
        }
    }
    report_.tallies = parsed.tallies;
    report_.mixed.clear();
    for (std::size_t i = 0; i < parsed.tallies.size(); ++i) {
        if (parsed.tallies[i].Conflicting()) {
            report_.mixed.push_back(
                {i, parsed.tallies[i].firstCommaLine, parsed.tallies[i].firstPointLine});
        }
    }
    return parsed;
}

} // namespace

RunResult RunConversion(const RunRequest& request, const UserMessage& message) {
    RunClocks clocks(request.options.timings != nullptr);
    RunResult result;
    {
        // The whole run on this thread, the closing of its threads too.
        const ClockScope clock(clocks.Of(RunThread::TableWriter));
        Conversion conversion(request.fields, message, request.options, clocks);
        result = conversion.Run(request.output, request.input);
    }
    if (request.options.timings != nullptr) {
        clocks.Report(*request.options.timings);
    }
    return result;
}

} // namespace varnoke
