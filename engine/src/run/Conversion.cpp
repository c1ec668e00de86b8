#include <varnoke/engine.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <varnoke/paths.h>
#include <varnoke/shapeio.h>
#include <varnoke/values.h>

#include "files/FileOps.h"
#include "files/SysFile.h"
#include "files/SysInfo.h"
#include "files/SysSync.h"
#include "files/ThreadClock.h"
#include "input/LineReader.h"
#include "input/TableText.h"
#include "run/BatchQueue.h"
#include "shape/PointAppend.h"
#include "shape/TableAppend.h"
#include "table/Cells.h"
#include "table/TableShape.h"
#include "table/Tokens.h"
#include "text/Charset.h"
#include "values/NumberSymbols.h"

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

// The base of the output names; never empty, as a path without a file name
// is refused before.
std::string BaseOf(const std::string& outputPath) {
    return StripExtension(outputPath);
}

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

void SetToday(DBFHandle table) {
    int year = 0;
    int month = 0;
    int day = 0;
    if (sys::LocalDate(year, month, day)) {
        DBFSetLastModifiedDate(table, year, month, day);
    }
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

unsigned CountColumns(const FieldList& fields) {
    unsigned count = 0;
    for (const FieldInfo& field : fields) {
        ColumnLayout layout;
        count += ColumnLayoutOf(field, layout) ? 1 : 0;
    }
    return count;
}

// The text of a format with one value.
template <typename Value> std::string Printf(const char* format, Value value) {
    const int length = std::snprintf(nullptr, 0, format, value);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, format, value);
    return text;
}

// A number as a note writes it: the shortest text that reads back as it.
std::string NumberText(double value) {
    char number[64];
    const auto written = std::to_chars(number, number + sizeof number, value);
    return std::string(number, written.ptr);
}

// How the run is to end. The first thing that decides it wins: what comes
// after it (a write failing on a set already doomed, a cancel after a read
// error) is not recorded.
class Verdict {
public:
    bool Decided() const { return decided_; }
    // `message`: what the user is shown, or null for nothing; `detail`, when
    // given, is shown on a line of its own below the message.
    void Decide(RunOutcome outcome, const char* message, const std::string& detail = {}) {
        if (!Decided()) {
            decided_ = true;
            outcome_ = outcome;
            message_ = message;
            detail_ = detail;
        }
    }
    RunOutcome Outcome() const { return outcome_; }
    const char* Message() const { return message_; }
    const std::string& Detail() const { return detail_; }

private:
    bool decided_ = false;
    RunOutcome outcome_ = RunOutcome::Completed;
    const char* message_ = nullptr;
    std::string detail_;
};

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

// How the run reads the table; decided before the set is made, from the
// table's start, and checked against the whole table once it is read.
struct TableForm {
    TextForm text;
    TableMarks marks;                 // what the numeric columns' values decide
    TableFormat format;               // how the lines divide into cells
    std::optional<FoundFormat> found; // where that was found from the table

    bool operator==(const TableForm&) const = default;
};

// The most bytes of a cell a note quotes.
constexpr std::size_t kQuotedBytes = 60;
// The bytes the table keeps of a column's name.
constexpr std::size_t kDbfNameBytes = 10;

// The size past which many readers of a .dbf stop: 2 GB.
constexpr std::uint64_t kLargeDbf = (std::uint64_t{1} << 31) - 1;

// The lines of the table's start that the first decision looks at.
constexpr std::uint64_t kLookBytes = std::uint64_t{1} << 20;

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

// What the run does with the token at one position of a line.
struct ColumnPlan {
    // An attribute field of a kind without a column is skipped.
    FieldRole role = FieldRole::Skipped;
    FieldKind kind = FieldKind::String;
    ColumnReading reading;
    int offset = 0; // in the table record
    int width = 0;
};

// The mark a numeric column's cell is read with.
inline DecimalMark MarkOf(const ColumnPlan& plan, std::string_view cell,
                          const NumberSymbols& symbols) {
    return plan.reading.rule == MarkRule::Fixed ? plan.reading.mark
                                                : MarkFor(plan.reading, cell, &symbols);
}

// X, Y, Integer and Float columns: those whose tokens are numbers.
bool IsNumeric(const FieldInfo& field) {
    switch (RoleOf(field)) {
    case FieldRole::Skipped:
        return false;
    case FieldRole::X:
    case FieldRole::Y:
        return true;
    case FieldRole::Attribute:
        return field.type == FieldKind::Integer || field.type == FieldKind::Float;
    }
    return false;
}

std::vector<std::size_t> NumericColumns(const FieldList& fields) {
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (IsNumeric(fields[i])) {
            columns.push_back(i);
        }
    }
    return columns;
}

// Per field: an Integer attribute column.
std::vector<bool> IntegerColumns(const FieldList& fields) {
    std::vector<bool> integer;
    for (const FieldInfo& field : fields) {
        integer.push_back(IsAttribute(field) && field.type == FieldKind::Integer);
    }
    return integer;
}

// What is wrong with a line of `cells` cells of a table whose header has
// `fieldCount`: "has an empty X or Y".
std::string LineFault(StopKind kind, std::size_t cells, std::size_t fieldCount) {
    switch (kind) {
    case StopKind::EmptyPoint:
        return "has an empty X or Y";
    case StopKind::Unplaceable:
        return "has an X or a Y that is not a finite number";
    case StopKind::NotPlainPoint:
        return "has an X or a Y that is not a plain number";
    case StopKind::OpenQuote:
        return "opens a quoted cell that is never closed";
    case StopKind::Cells:
        break;
    }
    return "has " + std::to_string(cells) + " values where the header has " +
           std::to_string(fieldCount);
}

// Why a line stopped a run whose header has `fieldCount` columns: the line's
// number and what stopped it.
std::string StopReason(long line, const BatchEnd& end, std::size_t fieldCount) {
    return "Line " + std::to_string(line) + " " +
           LineFault(end.stopKind, end.stopCells, fieldCount) + ".";
}

// The most lines left out that a run's note names.
constexpr std::size_t kNamedSkips = 10;

// True where a line stopped with too few values because two TABs in a row
// counted as one.
bool StoppedAtTwoTabs(const BatchEnd& end, std::size_t fieldCount, const TableFormat& format) {
    return IsPlainTabs(format) && end.stopKind == StopKind::Cells && end.stopCells < fieldCount &&
           end.stopText.find("\t\t") != std::string::npos;
}

// The columns of the set's table: the attribute fields, and with `keepXY`
// the X and Y fields as Float attributes too.
FieldList StoredColumns(const FieldList& fields, bool keepXY) {
    FieldList stored = fields;
    for (FieldInfo& field : stored) {
        const FieldRole role = RoleOf(field);
        if (keepXY && (role == FieldRole::X || role == FieldRole::Y)) {
            field.isX = field.isY = false;
            field.type = FieldKind::Float;
        }
    }
    return stored;
}

class Conversion {
public:
    Conversion(const FieldList& fields, const UserMessage& message, const RunOptions& options,
               RunClocks& clocks)
        : fields_(fields), stored_(StoredColumns(fields, options.keepXY)),
          numeric_(NumericColumns(fields)), integer_(IntegerColumns(fields)), message_(message),
          options_(options), ops_(options.fileOps ? *options.fileOps : DefaultFileOps()),
          clocks_(clocks), scope_(context_) {
        context_.ops = &ops_;
        context_.io.CountWith(clocks_.Of(RunThread::Io));
        // Room for every file the library keeps open at once, and more.
        context_.open.reserve(16);
    }

    ~Conversion() { CloseSet(); }

    RunResult Run(const std::string& outputPath, const std::string& inputPath);

private:
    void Convert(const std::string& outputPath, const std::string& inputPath);
    // `detail`: the file the refusal is about, on a line of its own below
    // the message.
    bool Refuse(const char* text, const std::string& detail = {}) {
        verdict_.Decide(RunOutcome::Refused, text, detail);
        return false;
    }
    bool Fail(const char* text, const std::string& detail = {}) {
        verdict_.Decide(RunOutcome::Failed, text, detail);
        return false;
    }
    bool CheckNames();
    bool ConfirmCoordinates();
    void AddNotes();
    void AddMarkNotes(const std::function<std::string(std::string_view)>& shown);
    bool CreateSet();
    void CloseSet() {
        // The headers of the .shp and .shx, which the library's close does
        // not write (see PointAppend.h).
        if (points_ && !points_->Finish()) {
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
    void Finish();
    void PublishFailureLog();
    bool WriteWhole(SetFile file, const std::string& text);
    void Say(const std::string& text) const {
        if (message_) {
            message_(text);
        }
    }
    bool PlanColumns(const TableForm& form);
    // The lines are divided into cells as `format` says from now on.
    void UseFormat(const TableFormat& format) {
        format_ = format;
        plainTabs_ = IsPlainTabs(format_);
        records_.Use(format_);
    }
    TableForm LookAtStart();
    // The String columns' widths: fixed, or measured over the whole table
    // as the run will store it. False when the reading failed or the run
    // was cancelled.
    bool SizeStrings();
    bool MeasureStrings();
    bool DecideTable(bool wholeTable, TableForm& form);
    TableForm Settle(const TableForm& used, const std::vector<MarkTally>& tallies) const;
    std::size_t Cut(std::string_view text, std::size_t maxBytes) const {
        return SafeCut(text, maxBytes, form_.text.charset);
    }
    // Adds what the numeric columns' tokens of a line show (`numeric` is
    // numeric_ or a thread's copy of it), with the marks counted in `seen`
    // where the line's numbers were read.
    void TallyLine(const std::vector<std::string_view>& tokens, long line,
                   const std::vector<std::size_t>& numeric, const std::vector<MarksSeen>* seen,
                   std::vector<MarkTally>& tallies) const;
    bool Tallying() const { return options_.decimal == DecimalChoice::ByTable; }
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
    struct ParserState {
        std::vector<ColumnPlan> plans;
        std::vector<std::size_t> numeric;
        std::vector<std::string_view> tokens;
        std::vector<char> scratch;
        std::vector<char> unquoted; // quoted cells without their quotes
        std::vector<MarkTally> tallies;
        std::vector<MarksSeen> seen; // per column, as FormatRecord read it
    };
    enum class TextFault { None, NotUtf8, NotNamed };
    // Lines past a stopping one are still looked at.
    bool Scanning() const { return Tallying() || form_.text.provisional || form_.text.named; }
    ParseResult ConvertLines();
    // Parses batches of at most `maxLines` lines until the input or the
    // queue ends, writing the files' buffers between batches when
    // `writesBuffers`; returns what the lines showed of the decimal marks.
    std::vector<MarkTally> ParseLines(BatchQueue& queue, LineSource& source, std::size_t maxLines,
                                      bool writesBuffers);
    bool ReadChunk(LineSource& source, BatchQueue& queue, Batch& batch, std::size_t maxLines);
    void ReadRecords(LineSource& source, BatchQueue& queue, Batch& batch, std::size_t maxLines);
    // Marks `batch` the last, with how the input ended.
    void EndOfInput(LineSource& source, BatchQueue& queue, Batch& batch);
    void ParseBatch(Batch& batch, LineSource& source, ParserState& state) const {
        if (plainTabs_) {
            ParseBatchAs<true>(batch, source, state);
        } else {
            ParseBatchAs<false>(batch, source, state);
        }
    }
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
    // False when the X or the Y cell of the line FormatRecord read last is
    // not a plain number (a coordinate in degrees, minutes and seconds is
    // one, read as such).
    static bool PointPlain(const ParserState& state) {
        for (const std::size_t i : state.numeric) {
            const FieldRole role = state.plans[i].role;
            if ((role == FieldRole::X || role == FieldRole::Y) && !state.seen[i].plain &&
                !state.seen[i].degrees) {
                return false;
            }
        }
        return true;
    }
    // Counts the String values of a record that its columns cut.
    static void NoteCuts(Batch& batch, const std::vector<ColumnPlan>& plans,
                         const std::vector<std::string_view>& tokens, long line) {
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const ColumnPlan& plan = plans[i];
            if (plan.role != FieldRole::Attribute || plan.kind != FieldKind::String ||
                tokens[i].size() <= static_cast<std::size_t>(plan.width)) {
                continue;
            }
            if (batch.cuts.size() <= i) {
                batch.cuts.resize(plans.size());
            }
            CutCells& cuts = batch.cuts[i];
            if (cuts.count++ == 0) {
                cuts.firstLine = line;
            }
            cuts.longest = std::max(cuts.longest, tokens[i].size());
        }
    }
    // Counts a numeric column's cell that is not a plain number, in `kind`.
    static void NoteOddCell(Batch& batch, std::size_t field, CellSample OddCells::*kind,
                            std::string_view cell, long line) {
        if (batch.odd.size() <= field) {
            batch.odd.resize(field + 1);
        }
        (batch.odd[field].*kind).Add(cell, line);
    }
    // `ascii`: the line is known to be all ASCII.
    TextFault CheckText(std::string_view line, bool ascii) const;
    bool WriteRecords(const Batch& batch, bool points);
    // Adds the lines `batch` left out to the set's list of them.
    bool WriteSkipped(const Batch& batch);
    bool AppendPoints(const Batch& batch) {
        return points_->Append(batch.coordinates.data(), batch.count) && !context_.failed;
    }
    void WritePoints(BatchQueue& queue);
    bool Cancelled() const {
        return options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed);
    }
    void MergeCuts(const std::vector<CutCells>& batch) {
        for (std::size_t i = 0; i < batch.size(); ++i) {
            CutCells& cuts = cuts_[i];
            if (batch[i].count != 0 && cuts.count == 0) {
                cuts.firstLine = batch[i].firstLine;
            }
            cuts.count += batch[i].count;
            cuts.longest = std::max(cuts.longest, batch[i].longest);
        }
    }
    void MergeOddCells(const std::vector<OddCells>& batch) {
        for (std::size_t i = 0; i < batch.size(); ++i) {
            odd_[i].odd.Merge(batch[i].odd);
            odd_[i].fractions.Merge(batch[i].fractions);
            odd_[i].degrees.Merge(batch[i].degrees);
        }
    }
    void ReportProgress() {
        options_.progress(ConversionProgress{bytesRead_.load(std::memory_order_relaxed),
                                             input_.Size(), recordCount_});
    }

    const FieldList& fields_;
    const FieldList stored_;                 // what the set's table stores of them
    const std::vector<std::size_t> numeric_; // the numeric columns' indexes
    const std::vector<bool> integer_;        // per field: an Integer attribute
    const UserMessage& message_;
    const RunOptions& options_;
    const FileOps& ops_;
    RunClocks& clocks_;
    HookContext context_;
    HookScope scope_;
    Verdict verdict_;
    LineReader input_;
    TableFormat format_ = options_.format; // as the current attempt reads the table
    RecordReader records_{input_, format_};
    bool plainTabs_ = IsPlainTabs(format_);
    std::optional<OutputSet> set_;
    std::string base_;
    SHPHandle shapes_ = nullptr;
    DBFHandle table_ = nullptr;
    std::optional<PointAppender> points_; // the points of shapes_
    std::vector<ColumnPlan> plan_;
    std::vector<int> stringWidths_; // per field: its String column's width, else 0
    int recordLength_ = 0;
    long recordCount_ = 0;
    long stoppedLine_ = 0;
    long refusalLine_ = 0;
    std::string errorLine_;
    std::string existingFile_;   // refused because it exists
    BatchEnd stop_;              // what stopped the run
    std::vector<OddCells> odd_;  // per field
    std::vector<CutCells> cuts_; // per field
    std::vector<MixedMarkColumn> mixed_;
    std::vector<MarkTally> tallies_; // what the whole table showed, per field
    NumberSymbols symbols_;          // of the table's character set, as read
    std::vector<std::string> notes_;
    std::vector<Hint> hints_;
    // BadLines::Skip: the lines left out, the first of them, and where the
    // next one goes in the set's list.
    const bool skipBad_ = options_.badLines == BadLines::Skip;
    long skippedCount_ = 0;
    std::vector<SkippedLine> firstSkipped_;
    std::uint64_t skippedOffset_ = 0;
    std::string skippedText_;
    TableForm form_; // as the current attempt reads the table
    TableDecoder decoder_;
    std::atomic<std::uint64_t> bytesRead_{0};
    std::atomic<bool> parserNoMemory_{false};
    std::atomic<bool> pointsFailed_{false};
};

RunResult Conversion::Run(const std::string& outputPath, const std::string& inputPath) {
    try {
        Convert(outputPath, inputPath);
    } catch (const std::bad_alloc&) {
        Fail(msg::kNoMemory);
    } catch (const std::system_error&) {
        Fail(msg::kNoMemory); // a thread that could not be started
    }

    RunResult result;
    if (set_) {
        result.logPath = set_->Name(SetFile::Log);
    }
    result.outcome = verdict_.Outcome();
    result.recordCount = -1;
    switch (result.outcome) {
    case RunOutcome::Completed:
        result.recordCount = recordCount_;
        result.mixedColumns = mixed_;
        break;
    case RunOutcome::Stopped:
        result.line = stoppedLine_;
        result.mixedColumns = mixed_;
        result.stopReason = StopReason(stoppedLine_, stop_, fields_.size());
        if (StoppedAtTwoTabs(stop_, fields_.size(), format_)) {
            result.hints.push_back({HintKind::EmptyCells});
        }
        break;
    case RunOutcome::Cancelled:
    case RunOutcome::Failed:
        PublishFailureLog();
        break;
    case RunOutcome::Refused:
        result.line = refusalLine_;
        result.existingFile = existingFile_;
        break;
    case RunOutcome::Declined:
        break;
    }
    if ((result.outcome == RunOutcome::Completed || result.outcome == RunOutcome::Stopped) &&
        skipBad_) {
        result.skippedLines = skippedCount_;
        result.skippedPath = set_->Name(SetFile::Skipped);
    }
    if (result.outcome == RunOutcome::Completed || result.outcome == RunOutcome::Stopped) {
        AddNotes();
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
    if (CountColumns(stored_) == 0) {
        return (void)Refuse(msg::kNoAttributeField);
    }
    if (options_.stringWidths == StringWidths::Fixed &&
        (options_.stringWidth < 1 || options_.stringWidth > kMaxStringWidth)) {
        return (void)Refuse(msg::kCannotCreateField);
    }
    if (!input_.Open(inputPath, ops_)) {
        return (void)Refuse(msg::kInputNotFound, inputPath);
    }
    // "dir/" or "dir/.shp" would give the set the hidden names ".shp",
    // ".dbf", ... in that folder.
    if (!HasFileName(outputPath)) {
        return (void)Refuse(msg::kNoFileName, outputPath);
    }
    base_ = BaseOf(outputPath);
    set_.emplace(base_, ops_);
    context_.set = &*set_;
    if (options_.expectedInput != nullptr && input_.Identity() != *options_.expectedInput) {
        return (void)Refuse(msg::kCannotRead); // not the table whose header was read
    }
    if (!CheckNames()) {
        return;
    }
    // The table's start decides how the run reads it. The whole table,
    // read by the run, then has the last word: where it decides otherwise
    // (a late value shows the decimal comma, or contradicts it), the run
    // begins again with what the whole table says, before anything has a
    // name.
    form_ = LookAtStart();
    if (verdict_.Decided() || !ConfirmCoordinates()) {
        return;
    }
    bool sized = false;
    for (bool again = true; again;) {
        // The widths are those of the bytes as stored: measured again where
        // the table's text is read otherwise.
        if (!sized && !SizeStrings()) {
            return;
        }
        sized = true;
        if (!CreateSet() || !PlanColumns(form_)) {
            return;
        }
        const ParseResult parsed = ConvertLines();
        if (verdict_.Decided()) {
            return;
        }
        TableForm settled = Settle(form_, parsed.tallies);
        if (parsed.end == ParseResult::End::NotUtf8 && !DecideTable(true, settled)) {
            return;
        }
        again = settled != form_;
        if (again) {
            CloseSet();
            set_.emplace(base_, ops_);
            context_.set = &*set_;
            input_.Rewind(TextLayout{settled.text.lineEnd,
                                     settled.text.charset.convert ? &decoder_ : nullptr});
            records_.Restart();
            recordCount_ = 0;
            skippedCount_ = 0;
            firstSkipped_.clear();
            skippedOffset_ = 0;
            stoppedLine_ = 0;
            errorLine_.clear();
            sized = settled.text == form_.text;
            form_ = std::move(settled);
            UseFormat(form_.format);
        }
    }
    Finish();
}

bool Conversion::DecideTable(bool wholeTable, TableForm& form) {
    const TextDecision decision = DecideText(input_, options_.text, wholeTable, decoder_);
    switch (decision.verdict) {
    case TextDecision::Verdict::Text:
        form.text = decision.form;
        form.format = options_.format;
        form.found.reset();
        if (options_.findFormat) {
            // The whole table, in the layout just decided, says how its
            // lines divide into cells.
            FoundFormat found;
            if (!FindFormat(input_, options_.format, found) || !input_.Rewind()) {
                return Fail(msg::kCannotRead);
            }
            form.format = found.format;
            form.found = std::move(found);
        }
        return true;
    case TextDecision::Verdict::NotText:
        return Refuse(msg::kNotText);
    case TextDecision::Verdict::Mixed:
        refusalLine_ = decision.line;
        return Refuse(msg::kMixedCharsets);
    case TextDecision::Verdict::NotNamed:
        refusalLine_ = decision.line;
        return Refuse(msg::kNotInCharset);
    case TextDecision::Verdict::ReadError:
        return Fail(msg::kCannotRead);
    }
    return Fail(msg::kCannotRead);
}

TableForm Conversion::LookAtStart() {
    TableForm form;
    form.marks.readings.assign(
        fields_.size(), ColumnReading{options_.decimal == DecimalChoice::Comma ? DecimalMark::Comma
                                                                               : DecimalMark::Point,
                                      MarkRule::Fixed});
    if (!DecideTable(false, form)) {
        return form;
    }
    UseFormat(form.format);
    if (!Tallying()) {
        return form;
    }
    symbols_ = NumberSymbolsOf(form.text.charset);
    std::vector<MarkTally> tallies(fields_.size());
    std::vector<std::string_view> tokens;
    if (plainTabs_) {
        std::string_view line;
        long lineNumber = 1;
        bool more = input_.Next(line); // the header
        while (more && input_.Position() < kLookBytes && input_.Next(line)) {
            ++lineNumber;
            SplitLine(line, fields_.size(), tokens);
            TallyLine(tokens, lineNumber, numeric_, nullptr, tallies);
        }
    } else {
        TableRecord record;
        std::vector<char> unquoted;
        bool more = records_.Next(record); // the header
        while (more && input_.Position() < kLookBytes && records_.Next(record)) {
            unquoted.resize(record.text.size());
            SplitCells(record.text, format_, fields_.size() + 1, tokens, unquoted.data());
            TallyLine(tokens, record.firstLine, numeric_, nullptr, tallies);
        }
        records_.Restart();
    }
    if (input_.Failed()) {
        Fail(msg::kCannotRead);
    }
    input_.Rewind();
    return Settle(form, tallies);
}

bool Conversion::SizeStrings() {
    stringWidths_.assign(stored_.size(), 0);
    for (std::size_t i = 0; i < stored_.size(); ++i) {
        if (IsAttribute(stored_[i]) && stored_[i].type == FieldKind::String) {
            stringWidths_[i] =
                options_.stringWidths == StringWidths::Fit ? 1 : options_.stringWidth;
        }
    }
    return options_.stringWidths != StringWidths::Fit || MeasureStrings();
}

bool Conversion::MeasureStrings() {
    // Only the String cells are looked at, as the run reads them, up to the
    // first line whose values do not match the header: the run stores
    // none past it, unless it leaves such lines out and goes on.
    std::vector<std::size_t> strings;
    for (std::size_t i = 0; i < stringWidths_.size(); ++i) {
        if (stringWidths_[i] != 0) {
            strings.push_back(i);
        }
    }
    std::vector<std::size_t> longest(fields_.size(), 0);
    std::vector<std::string_view> tokens;
    const std::size_t fieldCount = fields_.size();
    const auto measure = [&] {
        if (tokens.size() != fieldCount) {
            return skipBad_;
        }
        for (const std::size_t i : strings) {
            longest[i] = std::max(longest[i], tokens[i].size());
        }
        return true;
    };
    constexpr unsigned kLinesACancelLook = 4096;
    unsigned sinceLook = 0;
    bool more = true;
    if (plainTabs_) {
        std::string_view line;
        input_.Next(line); // the header
        while (more && input_.Next(line)) {
            if (line.empty()) {
                continue;
            }
            SplitLine(line, fieldCount, tokens);
            more = measure() && (++sinceLook % kLinesACancelLook != 0 || !Cancelled());
        }
    } else {
        TableRecord record;
        std::vector<char> unquoted;
        records_.Next(record); // the header
        while (more && records_.Next(record)) {
            if (record.open) {
                break; // a quote left open stops the run there
            }
            if (record.text.empty()) {
                continue;
            }
            unquoted.resize(record.text.size());
            SplitCells(record.text, format_, fieldCount + 1, tokens, unquoted.data());
            more = measure() && (++sinceLook % kLinesACancelLook != 0 || !Cancelled());
        }
        records_.Restart();
    }
    if (input_.Failed()) {
        return Fail(msg::kCannotRead);
    }
    if (Cancelled()) {
        verdict_.Decide(RunOutcome::Cancelled, msg::kCancelled);
        return false;
    }
    for (const std::size_t i : strings) {
        stringWidths_[i] =
            static_cast<int>(std::clamp<std::size_t>(longest[i], 1, kMaxStringWidth));
    }
    input_.Rewind();
    return true;
}

TableForm Conversion::Settle(const TableForm& used, const std::vector<MarkTally>& tallies) const {
    TableForm form = used;
    if (Tallying() && tallies.size() == fields_.size()) {
        form.marks = DecideMarks(tallies, integer_);
    }
    return form;
}

void Conversion::TallyLine(const std::vector<std::string_view>& tokens, long line,
                           const std::vector<std::size_t>& numeric,
                           const std::vector<MarksSeen>* seen,
                           std::vector<MarkTally>& tallies) const {
    // Only lines that match the header say anything of its columns.
    if (tokens.size() != fields_.size()) {
        return;
    }
    for (const std::size_t i : numeric) {
        if (seen != nullptr ? tallies[i].MayChange(tokens[i], (*seen)[i])
                            : tallies[i].MayChange(tokens[i])) {
            tallies[i].Add(ShapeOf(tokens[i], &symbols_), tokens[i], line);
        }
    }
}

bool Conversion::CheckNames() {
    // Names differ in case here, so test both the names given to the library
    // and the lower-case files it would create: an existing set is never
    // overwritten, unless the run is to replace it. A dangling link counts:
    // something has that name.
    for (const char* extension : {".SHP", ".DBF", ".shp", ".dbf"}) {
        const std::string name = base_ + extension;
        if (!options_.overwrite && NameExists(name)) {
            existingFile_ = sys::StoredName(name); // as the folder spells it
            return Refuse(msg::kShpExists, existingFile_);
        }
        // The set replaced is renamed aside: a folder cannot be, nor can the
        // input lose its name.
        if (options_.overwrite && IsSameFile(input_, name)) {
            return Refuse(msg::kInputIsOutput);
        }
        if (options_.overwrite && !NameReplaceable(name)) {
            if (extension[1] == 'S' || extension[1] == 's') {
                return Refuse(msg::kCannotCreateShp, name);
            }
            return Refuse(msg::kCannotCreateDbf);
        }
    }
    // Publishing replaces these names; an input among them would lose its
    // name.
    const bool prj = !options_.prj.empty();
    for (SetFile file :
         {SetFile::Shx, SetFile::Cpg, SetFile::Log, SetFile::Prj, SetFile::Skipped}) {
        if ((file != SetFile::Prj || prj) && (file != SetFile::Skipped || skipBad_) &&
            IsSameFile(input_, set_->Name(file))) {
            return Refuse(msg::kInputIsOutput);
        }
    }
    // A folder of such a name could not be replaced at the end.
    if (!NameReplaceable(set_->Name(SetFile::Shx))) {
        return Refuse(msg::kCannotCreateShp, set_->Name(SetFile::Shx));
    }
    if (!NameReplaceable(set_->Name(SetFile::Cpg))) {
        return Refuse(msg::kCannotCreateDbf);
    }
    if (!NameReplaceable(set_->Name(SetFile::Log)) ||
        (skipBad_ && !NameReplaceable(set_->Name(SetFile::Skipped)))) {
        return Refuse(msg::kCannotCreateLog);
    }
    if (prj && !NameReplaceable(set_->Name(SetFile::Prj))) {
        return Refuse(msg::kCannotCreatePrj);
    }
    return true;
}

bool Conversion::ConfirmCoordinates() {
    const auto holds = [this](FieldRole role) {
        return std::any_of(fields_.begin(), fields_.end(),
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

void Conversion::AddNotes() {
    const Charset& charset = form_.text.charset;
    // Names and cells as the user reads them, in UTF-8.
    const auto shown = [&charset](std::string_view bytes) {
        return charset.convert ? std::string(bytes) : DecodeToUtf8(bytes, charset);
    };
    // How the lines were found to divide into cells comes first; a header of
    // one column that holds a separator of another kind is likely a table of
    // that kind.
    if (form_.found) {
        const FoundFormat& found = *form_.found;
        const bool plain =
            IsPlainTabs(found.format) && found.quotedCells == 0 && found.unnamed.empty();
        if (!plain || options_.notePlainReading) {
            notes_.insert(notes_.begin(), FoundFormatNote(found));
        }
        if (form_.found->quotedCells > 0) {
            hints_.push_back({HintKind::Quotes});
        }
    }
    if (const std::optional<Separator> other = SeparatorInOnlyName(fields_, format_)) {
        hints_.push_back({HintKind::Separator, *other});
    }
    if (skippedCount_ > 0) {
        std::string note = (skippedCount_ == 1 ? std::string("1 line was")
                                               : std::to_string(skippedCount_) + " lines were") +
                           " left out, as " + set_->Name(SetFile::Skipped) + " lists:";
        for (const SkippedLine& skipped : firstSkipped_) {
            note += "\nLine " + std::to_string(skipped.line) + " " +
                    LineFault(skipped.kind, skipped.cells, fields_.size()) + ".";
        }
        if (skippedCount_ > static_cast<long>(firstSkipped_.size())) {
            note += "\nand " +
                    std::to_string(skippedCount_ - static_cast<long>(firstSkipped_.size())) +
                    " more.";
        }
        notes_.push_back(note);
    }
    // Names the .dbf would have stored alike, told apart.
    {
        const std::vector<std::string> names = StoredColumnNames(stored_, &charset);
        std::string renamed;
        std::size_t column = 0;
        for (const FieldInfo& field : stored_) {
            ColumnLayout layout;
            if (!ColumnLayoutOf(field, layout)) {
                continue;
            }
            const std::string& name = names[column++];
            if (name != field.name.substr(0, SafeCut(field.name, kDbfNameBytes, charset))) {
                renamed += std::string(renamed.empty() ? "" : ", ") + "\"" + shown(field.name) +
                           "\" as \"" + shown(name) + "\"";
            }
        }
        if (!renamed.empty()) {
            notes_.push_back("Columns whose names the .dbf would store alike are stored under "
                             "names of their own: " +
                             renamed + ".");
        }
    }
    AddMarkNotes(shown);
    // A cell as a note quotes it: a long one by its start.
    const auto quoted = [&](const std::string& text) {
        const std::size_t kept = Cut(text, kQuotedBytes);
        return "\"" + shown(std::string_view(text).substr(0, kept)) +
               (kept < text.size() ? "...\"" : "\"");
    };
    const auto cells = [](long count, const char* one, const char* many) {
        return std::to_string(count) + (count == 1 ? one : many);
    };
    for (std::size_t i = 0; i < odd_.size() && i < plan_.size(); ++i) {
        const ColumnPlan& plan = plan_[i];
        const std::string name = shown(fields_[i].name) + ": ";
        if (const CellSample& odd = odd_[i].odd; odd.count != 0) {
            std::vector<char> scratch(odd.firstText.size() + 1);
            const double value = NumberValue(odd.firstText, MarkOf(plan, odd.firstText, symbols_),
                                             scratch.data(), nullptr, &symbols_);
            notes_.push_back(
                name +
                cells(odd.count, " cell was not a plain number", " cells were not plain numbers") +
                "; line " + std::to_string(odd.firstLine) + ", " + quoted(odd.firstText) +
                ", was read as " + NumberText(value));
        }
        if (const CellSample& fractions = odd_[i].fractions; fractions.count != 0) {
            std::vector<char> scratch(fractions.firstText.size() + 1);
            char stored[kIntegerColumn.width];
            FormatColumnValue(FieldKind::Integer, MarkOf(plan, fractions.firstText, symbols_),
                              fractions.firstText, kIntegerColumn.width, stored, scratch.data(),
                              nullptr, &symbols_);
            std::string_view text(stored, sizeof stored);
            text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
            notes_.push_back(
                name +
                cells(fractions.count, " cell was not an integer", " cells were not integers") +
                "; line " + std::to_string(fractions.firstLine) + ", " +
                quoted(fractions.firstText) + ", was stored as " + std::string(text));
        }
        if (const CellSample& degrees = odd_[i].degrees; degrees.count != 0) {
            double value = 0;
            ReadDegrees(degrees.firstText, plan.role == FieldRole::X ? Axis::X : Axis::Y,
                        MarkOf(plan, degrees.firstText, symbols_), &symbols_, value);
            notes_.push_back(name +
                             cells(degrees.count, " cell was read as degrees, minutes and seconds",
                                   " cells were read as degrees, minutes and seconds") +
                             "; line " + std::to_string(degrees.firstLine) + ", " +
                             quoted(degrees.firstText) + ", as " + NumberText(value));
        }
    }
    for (std::size_t i = 0; i < cuts_.size() && i < plan_.size(); ++i) {
        const CutCells& cuts = cuts_[i];
        if (cuts.count == 0) {
            continue;
        }
        const std::string width = std::to_string(plan_[i].width);
        std::string note = shown(fields_[i].name) + ": " +
                           (cuts.count == 1 ? std::string("1 value was cut")
                                            : std::to_string(cuts.count) + " values were cut") +
                           " to the column's " + width + " bytes, " +
                           (cuts.count == 1 ? "on line " : "the first on line ") +
                           std::to_string(cuts.firstLine);
        // Where the longest fits in a column, the fitted width keeps them.
        if (options_.stringWidths == StringWidths::Fixed &&
            cuts.longest <= static_cast<std::size_t>(kMaxStringWidth)) {
            note += "; " + options_.words.fittedWidths + " keeps them whole";
        }
        notes_.push_back(note + ".");
    }
    if (charset.cpg.empty()) {
        std::string note = "The table's code page could not be told, so its bytes were kept and no "
                           ".cpg was written";
        const std::vector<std::string>& likely = form_.text.likely;
        const std::size_t named = std::min<std::size_t>(likely.size(), 3);
        for (std::size_t k = 0; k < named; ++k) {
            note += (k == 0 ? "; it is likely " : k + 1 == named ? " or " : ", ") + likely[k];
        }
        notes_.push_back(note + ".");
    }
    // The table's header, its records and the end mark.
    const std::uint64_t dbfBytes =
        32 + 32 * static_cast<std::uint64_t>(CountColumns(stored_)) + 1 +
        static_cast<std::uint64_t>(recordLength_) * static_cast<std::uint64_t>(recordCount_) + 1;
    if (dbfBytes > kLargeDbf) {
        std::string note = "The .dbf is larger than 2 GB: many programs read such a table only "
                           "in part, or not at all";
        if (options_.stringWidths == StringWidths::Fixed) {
            note += "; with " + options_.words.fittedWidths +
                    " its text columns are only as wide as their longest values";
        }
        notes_.push_back(note + ".");
    }
}

void Conversion::AddMarkNotes(const std::function<std::string(std::string_view)>& shown) {
    if (!Tallying() || tallies_.size() != fields_.size()) {
        return;
    }
    const TableMarks& marks = form_.marks;
    const auto markName = [](DecimalMark mark) {
        return mark == DecimalMark::Comma ? std::string("the decimal comma")
                                          : std::string("the decimal point");
    };
    if (marks.verdict == TableMarks::Verdict::Disagree) {
        std::string note = "The columns do not agree on the decimal mark:";
        for (const DecimalMark mark : {DecimalMark::Comma, DecimalMark::Point}) {
            std::string columns;
            for (const std::size_t i : numeric_) {
                const MarkTally& tally = tallies_[i];
                if (tally.Shows() && !tally.Conflicting() && tally.Decide() == mark) {
                    const long line =
                        mark == DecimalMark::Comma ? tally.firstCommaLine : tally.firstPointLine;
                    columns += (columns.empty() ? " " : ", ") + shown(fields_[i].name) + " (line " +
                               std::to_string(line) + ")";
                }
            }
            note += (mark == DecimalMark::Comma ? " " : "; ") + markName(mark) + " in" + columns;
        }
        notes_.push_back(note +
                         ". Each of them was read with its own mark, the other columns with the "
                         "decimal point; " +
                         options_.words.oneDecimalMark + " reads every column with one.");
    }
    for (const std::size_t i : numeric_) {
        const MarkTally& tally = tallies_[i];
        const std::string name = shown(fields_[i].name) + ": ";
        if (tally.Conflicting()) {
            notes_.push_back(name + "its values show the decimal comma (first on line " +
                             std::to_string(tally.firstCommaLine) +
                             ") and the decimal point (first on line " +
                             std::to_string(tally.firstPointLine) +
                             "); each such value was read with the mark it shows, the others "
                             "with " +
                             markName(marks.readings[i].mark));
            continue;
        }
        // A coordinate or a Float column the table could not decide for,
        // whose values could be read either way.
        const bool decided = marks.verdict == TableMarks::Verdict::Comma ||
                             marks.verdict == TableMarks::Verdict::Point;
        if (decided || tally.Shows() || tally.firstLoneLine == 0 || integer_[i]) {
            continue;
        }
        const std::string& text = tally.firstLoneText;
        std::vector<char> scratch(text.size() + 1);
        const double point =
            NumberValue(text, DecimalMark::Point, scratch.data(), nullptr, &symbols_);
        const double comma =
            NumberValue(text, DecimalMark::Comma, scratch.data(), nullptr, &symbols_);
        notes_.push_back(name + "no value of it shows its decimal mark; line " +
                         std::to_string(tally.firstLoneLine) + ", \"" +
                         shown(std::string_view(text).substr(0, Cut(text, kQuotedBytes))) +
                         "\", was read with the decimal point, as " + NumberText(point) + "; " +
                         options_.words.decimalComma + " reads it as " + NumberText(comma));
    }
}

bool Conversion::CreateSet() {
    shapes_ = SHPCreateLL((base_ + ".SHP").c_str(), SHPT_POINT, &context_.hooks);
    if (shapes_ == nullptr || context_.openFailed) {
        return context_.noMemory ? Refuse(msg::kNoMemory)
                                 : Refuse(msg::kCannotCreateShp, set_->Name(SetFile::Shp));
    }
    points_.emplace(shapes_);
    // The code page the table's bytes are in, or none (the library then
    // removes an old .cpg) where it could not be told.
    const std::string& cpg = form_.text.charset.cpg;
    table_ =
        DBFCreateLL((base_ + ".DBF").c_str(), cpg.empty() ? nullptr : cpg.c_str(), &context_.hooks);
    if (table_ == nullptr || context_.openFailed) {
        return Refuse(context_.noMemory ? msg::kNoMemory : msg::kCannotCreateDbf);
    }
    // The end-of-file mark is written once, at the close, not after every
    // record (see CloseSet).
    DBFSetWriteEndOfFileChar(table_, 0);
    SetToday(table_);
    if (set_->Make(SetFile::Log) < 0 || (skipBad_ && set_->Make(SetFile::Skipped) < 0)) {
        return Refuse(msg::kCannotCreateLog);
    }
    if (!options_.prj.empty()) {
        if (set_->Make(SetFile::Prj) < 0) {
            return Refuse(msg::kCannotCreatePrj);
        }
        if (!WriteWhole(SetFile::Prj, options_.prj)) {
            return Fail(msg::kCannotWrite);
        }
    }
    if (!CreateAttributeColumns(stored_, table_, {}, &form_.text.charset, &stringWidths_)) {
        return Refuse(msg::kCannotCreateField);
    }
    if (context_.failed) {
        return Fail(msg::kCannotWrite);
    }
    return true;
}

bool Conversion::WriteWhole(SetFile file, const std::string& text) {
    const sys::NativeFile fd = set_->Descriptor(file);
    return fd != sys::kNoFile && ops_.Allows(FileOp::Write, set_->Name(file)) &&
           sys::Truncate(fd, 0) == sys::Error::None &&
           sys::WriteFully(fd, text.data(), text.size(), 0);
}

void Conversion::Finish() {
    // The headers, the index and the last buffered bytes are written only
    // when the set is closed: close it before the log may say it is whole.
    CloseSet();
    if (context_.failed || context_.noMemory) {
        return (void)Fail(context_.noMemory ? msg::kNoMemory : msg::kCannotWrite);
    }
    if (!input_.Unchanged()) {
        return (void)Fail(msg::kCannotRead); // the table changed under the run
    }
    if (Cancelled()) {
        return verdict_.Decide(RunOutcome::Cancelled, msg::kCancelled);
    }
    std::string log;
    if (stoppedLine_ != 0) {
        log = Printf(msg::kLogErrorLine, errorLine_.c_str());
    }
    log += Printf(msg::kLogRecordCount, stoppedLine_ != 0 ? -1L : recordCount_);
    if (!WriteWhole(SetFile::Log, LogText(log))) {
        return (void)Fail(msg::kCannotWrite);
    }
    // On the disk before any of it is named, and before an older set goes
    // aside (see OutputSet).
    if (!set_->SyncFiles()) {
        return (void)Fail(msg::kCannotWrite, set_->SyncFailure());
    }
    // An older set to be replaced is renamed aside first, and back again
    // where the new one cannot be published.
    if (options_.overwrite) {
        switch (set_->SetAsideOld()) {
        case OutputSet::SetAside::Done:
            break;
        case OutputSet::SetAside::Taken:
            existingFile_ =
                NameExists(set_->Name(SetFile::Dbf)) ? set_->Name(SetFile::Dbf) : base_ + ".DBF";
            return (void)Refuse(msg::kShpExists, existingFile_); // another run is publishing it
        case OutputSet::SetAside::Failed:
            return (void)Fail(msg::kCannotWrite);
        }
    }
    switch (set_->PublishSet()) {
    case OutputSet::Publication::Done:
        break;
    case OutputSet::Publication::NameTaken:
        // Another run publishes its set under these names: the old set,
        // aside, is replaced by that one.
        set_->RemoveOld();
        existingFile_ = NameExists(set_->Name(SetFile::Dbf)) ? set_->Name(SetFile::Dbf)
                                                             : set_->Name(SetFile::Shp);
        return (void)Refuse(msg::kShpExists, existingFile_); // another run got there first
    case OutputSet::Publication::Busy:
        // Another program holds an older file the set replaces: the user
        // is told which.
        return (void)Fail(msg::kCannotWrite, set_->BusyName());
    case OutputSet::Publication::Failed:
        set_->RestoreOld();
        return (void)Fail(msg::kCannotWrite);
    }
    if (!set_->PublishLog()) {
        set_->Withdraw();
        set_->RestoreOld();
        return (void)Fail(msg::kCannotWrite, set_->BusyName()); // named where it was held
    }
    if (!set_->SyncNames()) {
        set_->Withdraw();
        set_->RestoreOld();
        return (void)Fail(msg::kCannotWrite, set_->SyncFailure());
    }
    set_->RemoveOld();
    if (options_.progress) {
        ReportProgress();
    }
    verdict_.Decide(stoppedLine_ != 0 ? RunOutcome::Stopped : RunOutcome::Completed, nullptr);
}

void Conversion::PublishFailureLog() {
    // The set is not published; the log says the run did not complete.
    CloseSet();
    if (set_ && (set_->Has(SetFile::Log) || set_->Make(SetFile::Log) >= 0) &&
        WriteWhole(SetFile::Log, LogText(Printf(msg::kLogRecordCount, -1L)))) {
        set_->PublishLog();
    }
}

bool Conversion::PlanColumns(const TableForm& form) {
    plan_.assign(fields_.size(), ColumnPlan{});
    symbols_ = NumberSymbolsOf(form.text.charset);
    int offset = 1; // the record starts with its deletion flag
    int column = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldInfo& field = fields_[i];
        ColumnPlan& plan = plan_[i];
        plan.reading = form.marks.readings[i];
        plan.role = RoleOf(field);
        if (ColumnLayout layout; ColumnLayoutOf(stored_[i], layout)) {
            int width = 0;
            int decimals = 0;
            DBFGetFieldInfo(table_, column++, nullptr, &width, &decimals);
            plan.kind = stored_[i].type;
            plan.offset = offset;
            plan.width = width;
            offset += width;
        } else if (plan.role == FieldRole::Attribute) {
            plan.role = FieldRole::Skipped;
        }
    }
    recordLength_ = offset;
    if (column != DBFGetFieldCount(table_) || recordLength_ != table_->nRecordLength) {
        return Fail(msg::kCannotWrite);
    }
    return true;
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

bool Conversion::ReadChunk(LineSource& source, BatchQueue& queue, Batch& batch,
                           std::size_t maxLines) {
    const std::lock_guard lock(source.mutex);
    if (source.done) {
        return false;
    }
    if (source.stop.load(std::memory_order_relaxed)) {
        source.done = true;
        queue.Finish(source.next);
        return false;
    }
    batch.sequence = source.next++;
    batch.firstLine = source.line + 1;
    batch.text.clear();
    batch.ends.clear();
    batch.starts.clear();
    batch.odd.clear();
    batch.skipped.clear();
    batch.cuts.clear();
    if (format_.quotes) {
        ReadRecords(source, queue, batch, maxLines);
        return true;
    }
    std::string_view line;
    while (batch.ends.size() < maxLines) {
        if (!input_.Next(line)) {
            EndOfInput(source, queue, batch);
            break;
        }
        batch.text.insert(batch.text.end(), line.begin(), line.end());
        batch.ends.push_back(batch.text.size());
        ++source.line;
    }
    bytesRead_.store(input_.BytesRead(), std::memory_order_relaxed);
    return true;
}

void Conversion::EndOfInput(LineSource& source, BatchQueue& queue, Batch& batch) {
    batch.end.inputEnd = true;
    batch.end.readFailed = input_.Failed();
    batch.end.decodeFailed = input_.DecodeFailed();
    source.done = true;
    queue.Finish(source.next);
}

void Conversion::ReadRecords(LineSource& source, BatchQueue& queue, Batch& batch,
                             std::size_t maxLines) {
    // Records may span lines, so a batch ends between records, also once its
    // text is large: a record may be long.
    constexpr std::size_t kBatchBytes = std::size_t{8} << 20;
    TableRecord record;
    while (batch.ends.size() < maxLines && batch.text.size() < kBatchBytes) {
        if (!records_.Next(record)) {
            EndOfInput(source, queue, batch);
            break;
        }
        batch.text.insert(batch.text.end(), record.text.begin(), record.text.end());
        batch.ends.push_back(batch.text.size());
        batch.starts.push_back({record.firstLine, record.firstLength, record.open});
        source.line = records_.Lines();
    }
    bytesRead_.store(input_.BytesRead(), std::memory_order_relaxed);
}

template <bool kPlainTabs>
void Conversion::ParseBatchAs(Batch& batch, LineSource& source, ParserState& state) const {
    const std::size_t fieldCount = fields_.size();
    const auto length = static_cast<std::size_t>(recordLength_);
    // After a line that stops the run, the lines are only looked at: the
    // character set and the decimal marks are decided over the whole table,
    // also the lines that the run no longer converts.
    bool looking = batch.sequence > source.stopBatch.load(std::memory_order_relaxed);
    std::vector<std::string_view>& tokens = state.tokens;
    // Most batches of most tables are ASCII as a whole: the lines within
    // the batch's ASCII start need no look of their own for UTF-8.
    const std::string_view text(batch.text.data(), batch.text.size());
    const std::size_t asciiEnd = form_.text.provisional ? AsciiPrefix(text) : 0;
    std::size_t begin = 0;
    const bool spans = !kPlainTabs && !batch.starts.empty(); // records may span lines
    for (std::size_t k = 0; k < batch.ends.size(); ++k) {
        const std::string_view line(batch.text.data() + begin, batch.ends[k] - begin);
        begin = batch.ends[k];
        const long lineNumber =
            spans ? batch.starts[k].line : batch.firstLine + static_cast<long>(k);
        const bool ascii = batch.ends[k] <= asciiEnd;
        if (const TextFault fault = CheckText(line, ascii); fault != TextFault::None) {
            batch.end.textLine = lineNumber;
            batch.end.textNotUtf8 = fault == TextFault::NotUtf8;
            return;
        }
        if (lineNumber == 1 || line.empty()) {
            continue; // the header, or an empty line
        }
        if constexpr (kPlainTabs) {
            SplitLine(line, fieldCount, tokens);
        } else {
            if (state.unquoted.size() < line.size()) {
                state.unquoted.resize(line.size());
            }
            SplitCells(line, format_, fieldCount + 1, tokens, state.unquoted.data());
        }
        if (looking) {
            if (Tallying()) {
                TallyLine(tokens, lineNumber, state.numeric, nullptr, state.tallies);
            }
            continue;
        }
        // A line whose values do not match the header is reported and stops
        // the run before anything of it reaches the shape set; so does one
        // with a point that no reader could place.
        StopKind kind = StopKind::Cells;
        bool stops = tokens.size() != fieldCount;
        bool plain = true;
        bool cut = false;
        if (spans && batch.starts[k].open) {
            kind = StopKind::OpenQuote;
            stops = true;
        }
        if (!stops) {
            if (state.scratch.size() <= line.size()) {
                state.scratch.resize(line.size() + 1);
            }
            char* record = batch.records.data() + batch.count * length;
            double* point = batch.coordinates.data() + batch.count * 2;
            const bool given = FormatRecord<!kPlainTabs>(tokens, state, record, point, plain, cut);
            if (Tallying()) {
                TallyLine(tokens, lineNumber, state.numeric, &state.seen, state.tallies);
            }
            if (!given) {
                kind = StopKind::EmptyPoint;
                stops = true;
            } else if (!IsPlaceable(point[0]) || !IsPlaceable(point[1])) {
                kind = StopKind::Unplaceable;
                stops = true;
            }
        }
        if (skipBad_ && kind != StopKind::OpenQuote) {
            // A point whose X or Y is not a plain number is left out too.
            if (!stops && !plain && !PointPlain(state)) {
                kind = StopKind::NotPlainPoint;
                stops = true;
            }
            if (stops) {
                batch.skipped.push_back(
                    {lineNumber, kind,
                     kind != StopKind::Cells || tokens.size() <= fieldCount
                         ? tokens.size()
                         : CountCells(line, format_),
                     std::string(
                         line.substr(0, spans ? batch.starts[k].firstLength : line.size()))});
                continue;
            }
        }
        if (!stops) {
            ++batch.count;
            if (cut) {
                NoteCuts(batch, state.plans, tokens, lineNumber);
            }
            if (!plain) {
                for (const std::size_t i : state.numeric) {
                    const MarksSeen& seen = state.seen[i];
                    if (seen.degrees) {
                        NoteOddCell(batch, i, &OddCells::degrees, tokens[i], lineNumber);
                    } else if (!seen.plain) {
                        NoteOddCell(batch, i, &OddCells::odd, tokens[i], lineNumber);
                    } else if (!seen.integral) {
                        NoteOddCell(batch, i, &OddCells::fractions, tokens[i], lineNumber);
                    }
                }
            }
            continue;
        }
        batch.end.stopLine = lineNumber;
        batch.end.stopKind = kind;
        batch.end.stopCells = kind != StopKind::Cells       ? tokens.size()
                              : tokens.size() <= fieldCount ? tokens.size()
                                                            : CountCells(line, format_);
        batch.end.stopText.assign(
            line.substr(0, spans ? batch.starts[k].firstLength : line.size()));
        std::uint64_t stopBatch = source.stopBatch.load();
        while (batch.sequence < stopBatch &&
               !source.stopBatch.compare_exchange_weak(stopBatch, batch.sequence)) {
        }
        if (!Scanning()) {
            source.stop.store(true, std::memory_order_relaxed);
            return;
        }
        looking = true;
    }
}

// A coordinate's value; a cell that is not a plain number is read as
// degrees, minutes and seconds where it is written so (`seen.degrees`).
template <Axis kAxis>
[[gnu::always_inline]] inline double CoordinateOf(const ColumnPlan& plan, std::string_view cell,
                                                  const NumberSymbols& symbols, char* scratch,
                                                  MarksSeen& seen) {
    const DecimalMark mark = MarkOf(plan, cell, symbols);
    double value = NumberValue(cell, mark, scratch, &seen, &symbols);
    if (!seen.plain) {
        seen.degrees = ReadDegrees(cell, kAxis, mark, &symbols, value);
    }
    return value;
}

// False for an empty coordinate cell; with a column of its own (keep-xy),
// stores the cell there as a Float column stores it, or the degrees read.
template <bool kEmptyCells>
[[gnu::always_inline]] inline bool KeepCoordinate(const ColumnPlan& plan, std::string_view cell,
                                                  double value, const MarksSeen& seen, char* record,
                                                  char* scratch, const NumberSymbols& symbols) {
    const bool given = !kEmptyCells || !cell.empty();
    if (plan.width != 0 && given) {
        if (seen.degrees) {
            FormatFloat(value, kFloatColumn.decimals, plan.width, record + plan.offset);
        } else {
            FormatColumnValue(FieldKind::Float, MarkOf(plan, cell, symbols), cell, plan.width,
                              record + plan.offset, scratch, nullptr, &symbols);
        }
    }
    return given;
}

template <bool kEmptyCells>
bool Conversion::FormatRecord(const std::vector<std::string_view>& tokens, ParserState& state,
                              char* record, double* point, bool& plain, bool& cut) const {
    point[0] = 0.0;
    point[1] = 0.0;
    std::memset(record, ' ', static_cast<std::size_t>(recordLength_));
    char* scratch = state.scratch.data();
    bool given = true;
    bool numbers = true; // every number cell a plain number, read as it is written
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const ColumnPlan& plan = state.plans[i];
        MarksSeen& seen = state.seen[i];
        switch (plan.role) {
        case FieldRole::Skipped:
            break;
        case FieldRole::X:
            point[0] = CoordinateOf<Axis::X>(plan, tokens[i], symbols_, scratch, seen);
            numbers = numbers && seen.plain;
            given = KeepCoordinate<kEmptyCells>(plan, tokens[i], point[0], seen, record, scratch,
                                                symbols_) &&
                    given;
            break;
        case FieldRole::Y:
            point[1] = CoordinateOf<Axis::Y>(plan, tokens[i], symbols_, scratch, seen);
            numbers = numbers && seen.plain;
            given = KeepCoordinate<kEmptyCells>(plan, tokens[i], point[1], seen, record, scratch,
                                                symbols_) &&
                    given;
            break;
        case FieldRole::Attribute:
            if (plan.kind == FieldKind::String) {
                // Never cut inside a character of the table's set.
                const std::string_view token = tokens[i];
                const auto width = static_cast<std::size_t>(plan.width);
                if (token.size() > width) {
                    cut = true;
                    std::memcpy(record + plan.offset, token.data(), Cut(token, width));
                } else {
                    std::memcpy(record + plan.offset, token.data(), token.size());
                }
            } else if (!kEmptyCells || !tokens[i].empty()) { // an empty cell stays blank
                const std::string_view token = tokens[i];
                const bool lone = plan.reading.rule == MarkRule::LoneGroups;
                const DecimalMark mark = lone ? plan.reading.mark : MarkOf(plan, token, symbols_);
                char* const out = record + plan.offset;
                FormatColumnValue(plan.kind, mark, token, plan.width, out, scratch, &seen,
                                  &symbols_);
                // Only a cell of one mark can be a lone group: looked at
                // again only then.
                if (lone && seen.commas + seen.points == 1 && seen.counted) {
                    if (const DecimalMark group = MarkFor(plan.reading, token, &symbols_);
                        group != mark) {
                        FormatColumnValue(plan.kind, group, token, plan.width, out, scratch, &seen,
                                          &symbols_);
                    }
                }
                numbers = numbers && seen.plain && seen.integral;
            } else {
                seen = MarksSeen{};
            }
            break;
        }
    }
    plain = numbers;
    return given;
}

std::vector<MarkTally> Conversion::ParseLines(BatchQueue& queue, LineSource& source,
                                              std::size_t maxLines, bool writesBuffers) {
    try {
        ParserState state;
        // The thread's own copy: nothing the writing side changes shares
        // its cache lines.
        state.plans = plan_;
        state.numeric = numeric_;
        state.tokens.reserve(fields_.size() + 1);
        state.scratch.resize(256);
        state.seen.resize(fields_.size());
        if (Tallying()) {
            state.tallies.resize(fields_.size());
        }
        while (Batch* batch = queue.TakeEmpty()) {
            if (!ReadChunk(source, queue, *batch, maxLines)) {
                queue.PutUnused(batch);
                break;
            }
            ParseBatch(*batch, source, state);
            queue.PutFull(batch);
            // Without an I/O thread, the buffers the writer handed over
            // while this batch was parsed: written now, before the writer
            // comes round to them again and has to write them itself, but
            // only while it has batches to go on with; when it has none,
            // the next batch comes first.
            while (writesBuffers && queue.Queued(0) > 0 && context_.io.HelpOne()) {
            }
        }
        return std::move(state.tallies);
    } catch (const std::bad_alloc&) {
        parserNoMemory_.store(true);
        queue.Cancel();
    }
    return {};
}

Conversion::TextFault Conversion::CheckText(std::string_view line, bool ascii) const {
    const TextForm& text = form_.text;
    if (text.provisional && !ascii && Utf8KindOf(line) == Utf8Kind::Invalid) {
        return TextFault::NotUtf8;
    }
    if (text.named && !text.charset.convert && !IsValidLine(line, text.charset)) {
        return TextFault::NotNamed;
    }
    return TextFault::None;
}

bool Conversion::WriteRecords(const Batch& batch, bool points) {
    // The records are laid out in full: written as they are (see
    // TableAppend.h).
    if (!AppendRecords(table_, batch.records.data(), batch.count) || context_.failed) {
        return false;
    }
    if (points && !AppendPoints(batch)) {
        return false;
    }
    // Counted in the run once the batch is written: the parsers read the
    // run's members next to the count.
    recordCount_ += static_cast<long>(batch.count);
    return true;
}

bool Conversion::WriteSkipped(const Batch& batch) {
    skippedText_.clear();
    for (const SkippedLine& skipped : batch.skipped) {
        if (firstSkipped_.size() < kNamedSkips) {
            firstSkipped_.push_back(skipped);
        }
        skippedText_ += std::to_string(skipped.line);
        skippedText_ += '\t';
        skippedText_ += LineFault(skipped.kind, skipped.cells, fields_.size());
        skippedText_ += '\t';
        skippedText_ += skipped.text;
        skippedText_ += sys::kTextLineEnd;
    }
    skippedCount_ += static_cast<long>(batch.skipped.size());
    const sys::NativeFile fd = set_->Descriptor(SetFile::Skipped);
    if (fd == sys::kNoFile || !ops_.Allows(FileOp::Write, set_->Name(SetFile::Skipped)) ||
        !sys::WriteFully(fd, skippedText_.data(), skippedText_.size(), skippedOffset_)) {
        return false;
    }
    skippedOffset_ += skippedText_.size();
    return true;
}

void Conversion::WritePoints(BatchQueue& queue) {
    const HookScope scope(context_);
    bool stopped = false;
    while (Batch* batch = queue.TakeFull(1)) {
        if (!stopped && !AppendPoints(*batch)) {
            pointsFailed_.store(true);
            queue.Cancel();
            stopped = true;
        }
        stopped = stopped || batch->end.stopLine != 0;
        queue.PutEmpty(batch);
    }
}

ParseResult Conversion::ConvertLines() {
    parserNoMemory_ = false;
    pointsFailed_ = false;
    odd_.assign(fields_.size(), OddCells{});
    cuts_.assign(fields_.size(), CutCells{});
    // The input is read and parsed on threads of their own while this one
    // writes through the library, a batch of records at a time, and with
    // room for it the points on one more thread.
    const ThreadLayout layout = LayoutForThisThread(input_.Size(), recordLength_);
    const auto length = static_cast<std::size_t>(recordLength_);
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
    std::optional<Worker<std::vector<MarkTally>>> parsers[kMaxParsers];
    for (int p = 0; p < layout.parsers; ++p) {
        const auto start = [&, p] {
            parsers[p].emplace(
                [this, &queue, &source, batchRecords, writesBuffers = !layout.ioThread, p] {
                    const ClockScope clock(clocks_.Of(RunThread::Parser, p));
                    return ParseLines(queue, source, batchRecords, writesBuffers);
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
    std::optional<Worker<bool>> pointWriter;
    if (layout.pointWriter) {
        pointWriter.emplace(
            [this, &queue] {
                const ClockScope clock(clocks_.Of(RunThread::PointWriter));
                WritePoints(queue);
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
        if (!stopped && !verdict_.Decided() && !WriteRecords(*batch, !layout.pointWriter)) {
            Fail(context_.noMemory ? msg::kNoMemory : msg::kCannotWrite);
        }
        if (!stopped) {
            MergeOddCells(batch->odd);
            MergeCuts(batch->cuts);
            if (!batch->skipped.empty() && !verdict_.Decided() && !WriteSkipped(*batch)) {
                Fail(msg::kCannotWrite);
            }
        }
        if (end.stopLine != 0 && !stopped) {
            stop_ = end;
            stopped = true;
            parsed.end = ParseResult::End::Line;
            parsed.line = end.stopLine;
            parsed.errorLine = end.stopText;
        }
        // Past a stopping line, the lines count only where they are looked at.
        if (!stopped || Scanning()) {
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
    if (parserNoMemory_) {
        Fail(msg::kNoMemory);
    }
    if (pointsFailed_ || context_.failed) {
        Fail(context_.noMemory ? msg::kNoMemory : msg::kCannotWrite);
    }
    switch (parsed.end) {
    case ParseResult::End::Input:
        break;
    case ParseResult::End::ReadError:
        Fail(msg::kCannotRead);
        break;
    case ParseResult::End::Line:
        stoppedLine_ = parsed.line;
        errorLine_ = std::move(parsed.errorLine);
        break;
    case ParseResult::End::NotUtf8:
        break; // the run looks at the whole table, and begins again
    case ParseResult::End::NotNamed:
        refusalLine_ = parsed.line;
        Refuse(msg::kNotInCharset);
        break;
    }
    // The decimal marks the parsers saw, over the whole table.
    if (Tallying()) {
        parsed.tallies.assign(fields_.size(), MarkTally{});
        for (const auto& part : tallies) {
            for (std::size_t i = 0; i < part.size(); ++i) {
                parsed.tallies[i].Merge(part[i]);
            }
        }
    }
    tallies_ = parsed.tallies;
    mixed_.clear();
    for (std::size_t i = 0; i < parsed.tallies.size(); ++i) {
        if (parsed.tallies[i].Conflicting()) {
            mixed_.push_back(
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
