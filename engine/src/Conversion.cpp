#include <varnoke/engine.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include <varnoke/shapeio.h>
#include <varnoke/values.h>

#include "BatchQueue.h"
#include "FileOps.h"
#include "LineReader.h"
#include "TableText.h"
#include "Tokens.h"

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

// The base of the output names. The library keeps an extension that starts
// the name it is given (".SHP" would become ".SHP.shp"), so an empty base is
// "./": "./.SHP" becomes "./.shp".
std::string BaseOf(const std::string& outputPath) {
    std::string base = StripExtension(outputPath);
    return base.empty() ? std::string("./") : base;
}

// True when something, a dangling link included, has the name `path`.
bool NameExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// True when a file of the run can be published under `path`: nothing has
// that name, or something that a rename replaces (not a folder).
bool NameReplaceable(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
}

bool IsSameFile(const LineReader& input, const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 &&
           static_cast<std::uint64_t>(info.st_dev) == input.Identity().device &&
           static_cast<std::uint64_t>(info.st_ino) == input.Identity().inode;
}

void SetToday(DBFHandle table) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) != nullptr) {
        DBFSetLastModifiedDate(table, local.tm_year, local.tm_mon + 1, local.tm_mday);
    }
}

unsigned CountColumns(const FieldList& fields) {
    unsigned count = 0;
    for (const FieldInfo& field : fields) {
        ColumnLayout layout;
        count += ColumnLayoutOf(field, layout) ? 1 : 0;
    }
    return count;
}

// How the run is to end. The first thing that decides it wins: what comes
// after it (a write failing on a set already doomed, a cancel after a read
// error) is not recorded.
class Verdict {
public:
    bool Decided() const { return message_ != nullptr; }
    void Decide(RunOutcome outcome, const char* message) {
        if (!Decided()) {
            outcome_ = outcome;
            message_ = message;
        }
    }
    RunOutcome Outcome() const { return outcome_; }
    const char* Message() const { return message_; }

private:
    RunOutcome outcome_ = RunOutcome::Completed;
    const char* message_ = nullptr;
};

// What the reading thread hands back when it is done.
struct ParseResult {
    enum class End {
        Input,        // every line was read
        Line,         // a line stopped the run
        ReadError,    // the input could not be read
        WriterGaveUp, // the writing side failed or was cancelled
        NoMemory,
        NotUtf8,  // a line of a table taken for UTF-8 is not: look at it whole
        NotNamed, // a line is not valid in the set the user named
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
    std::vector<DecimalMark> marks; // per field

    bool operator==(const TableForm&) const = default;
};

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
    enum class Role { Ignore, X, Y, Attribute } role = Role::Ignore;
    FieldKind kind = FieldKind::String;
    DecimalMark mark = DecimalMark::Point;
    bool numeric = false; // read as a number: X, Y, Integer or Float
    int offset = 0;       // in the table record
    int width = 0;
};

class Conversion {
public:
    Conversion(const FieldList& fields, const UserMessage& message, const RunOptions& options)
        : fields_(fields), message_(message), options_(options),
          ops_(options.fileOps ? *options.fileOps : DefaultFileOps()), scope_(context_) {
        context_.ops = &ops_;
        // Room for every file the library keeps open at once, and more.
        context_.open.reserve(16);
    }

    ~Conversion() {
        CloseSet();
        if (point_ != nullptr) {
            SHPDestroyObject(point_);
        }
    }

    RunResult Run(const std::string& outputPath, const std::string& inputPath);

private:
    void Convert(const std::string& outputPath, const std::string& inputPath);
    bool Refuse(const char* text) {
        verdict_.Decide(RunOutcome::Refused, text);
        return false;
    }
    bool Fail(const char* text) {
        verdict_.Decide(RunOutcome::Failed, text);
        return false;
    }
    bool CheckNames();
    bool CreateSet();
    void CloseSet() {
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
    void Say(const char* text) const {
        if (message_) {
            message_(text);
        }
    }
    bool PlanColumns(const TableForm& form);
    TableForm LookAtStart();
    bool DecideTable(bool wholeTable, TableForm& form);
    TableForm Settle(const TableForm& used, const std::vector<MarkTally>& tallies) const;
    std::size_t Cut(std::string_view text, std::size_t maxBytes) const {
        return SafeCut(text, maxBytes, form_.text.charset);
    }
    void TallyLine(const std::vector<std::string_view>& tokens, long line,
                   std::vector<MarkTally>& tallies) const;
    bool Tallying() const { return options_.decimal == DecimalChoice::ByColumn; }
    ParseResult ConvertLines();
    ParseResult ParseLines(BatchQueue& queue);
    void ScanRest(std::vector<std::string_view>& tokens, long& lineNumber, ParseResult& result);
    bool CheckText(std::string_view line, long lineNumber, ParseResult& result) const;
    bool WriteBatch(const Batch& batch);
    bool Cancelled() const {
        return options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed);
    }
    void ReportProgress() {
        options_.progress(ConversionProgress{bytesRead_.load(std::memory_order_relaxed),
                                             input_.Size(), recordCount_});
    }

    const FieldList& fields_;
    const UserMessage& message_;
    const RunOptions& options_;
    const FileOps& ops_;
    HookContext context_;
    HookScope scope_;
    Verdict verdict_;
    LineReader input_;
    std::optional<OutputSet> set_;
    std::string base_;
    SHPHandle shapes_ = nullptr;
    DBFHandle table_ = nullptr;
    SHPObject* point_ = nullptr;
    std::vector<ColumnPlan> plan_;
    int recordLength_ = 0;
    long recordCount_ = 0;
    long stoppedLine_ = 0;
    long refusalLine_ = 0;
    std::string errorLine_;
    std::vector<MixedMarkColumn> mixed_;
    TableForm form_; // as the current attempt reads the table
    TableDecoder decoder_;
    std::atomic<std::uint64_t> bytesRead_{0};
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
        break;
    case RunOutcome::Cancelled:
    case RunOutcome::Failed:
        PublishFailureLog();
        break;
    case RunOutcome::Refused:
        result.line = refusalLine_;
        break;
    }
    if (result.outcome == RunOutcome::Completed || result.outcome == RunOutcome::Stopped) {
        const TextForm& text = form_.text;
        result.charset.name = text.sure ? text.charset.name : std::string();
        result.charset.cpg = text.charset.cpg;
        result.charset.converted = text.charset.convert;
        result.charset.likely = text.likely;
    }
    if (verdict_.Message() != nullptr) {
        Say(verdict_.Message());
    }
    return result;
}

void Conversion::Convert(const std::string& outputPath, const std::string& inputPath) {
    // Counts the attribute fields that get a column: one of a kind without a
    // layout does not count, as a table without columns cannot hold the
    // points' records.
    if (CountColumns(fields_) == 0) {
        return (void)Refuse(msg::kNoAttributeField);
    }
    if (!input_.Open(inputPath, ops_)) {
        return (void)Refuse(msg::kInputNotFound);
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
    if (verdict_.Decided()) {
        return;
    }
    for (bool again = true; again;) {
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
            recordCount_ = 0;
            stoppedLine_ = 0;
            errorLine_.clear();
            form_ = std::move(settled);
        }
    }
    Finish();
}

bool Conversion::DecideTable(bool wholeTable, TableForm& form) {
    const TextDecision decision = DecideText(input_, options_.text, wholeTable, decoder_);
    switch (decision.verdict) {
    case TextDecision::Verdict::Text:
        form.text = decision.form;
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
    form.marks.assign(fields_.size(), options_.decimal == DecimalChoice::Comma
                                          ? DecimalMark::Comma
                                          : DecimalMark::Point);
    if (!DecideTable(false, form) || !Tallying()) {
        return form;
    }
    std::vector<MarkTally> tallies(fields_.size());
    std::vector<std::string_view> tokens;
    std::string_view line;
    long lineNumber = 1;
    bool more = input_.Next(line); // the header
    while (more && input_.Position() < kLookBytes && input_.Next(line)) {
        ++lineNumber;
        tokens.clear();
        ForEachToken(line, [&](std::string_view token) {
            tokens.push_back(token);
            return tokens.size() <= fields_.size();
        });
        TallyLine(tokens, lineNumber, tallies);
    }
    if (input_.Failed()) {
        Fail(msg::kCannotRead);
    }
    input_.Rewind();
    return Settle(form, tallies);
}

TableForm Conversion::Settle(const TableForm& used, const std::vector<MarkTally>& tallies) const {
    TableForm form = used;
    if (Tallying()) {
        for (std::size_t i = 0; i < fields_.size() && i < tallies.size(); ++i) {
            form.marks[i] = tallies[i].Decide();
        }
    }
    return form;
}

bool IsNumeric(const FieldInfo& field) {
    return field.exported && (field.isX || field.isY || field.type == FieldKind::Integer ||
                              field.type == FieldKind::Float);
}

void Conversion::TallyLine(const std::vector<std::string_view>& tokens, long line,
                           std::vector<MarkTally>& tallies) const {
    // Only lines that match the header say anything of its columns.
    if (tokens.size() != fields_.size()) {
        return;
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (IsNumeric(fields_[i]) && !tallies[i].Settled()) {
            tallies[i].Add(EvidenceOf(tokens[i]), line);
        }
    }
}

bool Conversion::CheckNames() {
    // Names differ in case here, so test both the names given to the library
    // and the lower-case files it would create: an existing set is never
    // overwritten. A dangling link counts: something has that name.
    for (const char* extension : {".SHP", ".DBF", ".shp", ".dbf"}) {
        if (NameExists(base_ + extension)) {
            return Refuse(msg::kShpExists);
        }
    }
    // Publishing replaces these names; an input among them would lose its
    // name.
    const bool prj = !options_.prj.empty();
    for (SetFile file : {SetFile::Shx, SetFile::Cpg, SetFile::Log, SetFile::Prj}) {
        if ((file != SetFile::Prj || prj) && IsSameFile(input_, set_->Name(file))) {
            return Refuse(msg::kInputIsOutput);
        }
    }
    // A folder of such a name could not be replaced at the end.
    if (!NameReplaceable(set_->Name(SetFile::Shx))) {
        return Refuse(msg::kCannotCreateShp);
    }
    if (!NameReplaceable(set_->Name(SetFile::Cpg))) {
        return Refuse(msg::kCannotCreateDbf);
    }
    if (!NameReplaceable(set_->Name(SetFile::Log))) {
        return Refuse(msg::kCannotCreateLog);
    }
    if (prj && !NameReplaceable(set_->Name(SetFile::Prj))) {
        return Refuse(msg::kCannotCreatePrj);
    }
    return true;
}

bool Conversion::CreateSet() {
    shapes_ = SHPCreateLL((base_ + ".SHP").c_str(), SHPT_POINT, &context_.hooks);
    if (shapes_ == nullptr || context_.openFailed) {
        return Refuse(context_.noMemory ? msg::kNoMemory : msg::kCannotCreateShp);
    }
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
    if (set_->Make(SetFile::Log) < 0) {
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
    if (!CreateAttributeColumns(
            fields_, table_, {},
            [this](std::string_view name, std::size_t max) { return Cut(name, max); })) {
        return Refuse(msg::kCannotCreateField);
    }
    if (context_.failed) {
        return Fail(msg::kCannotWrite);
    }
    return true;
}

bool Conversion::WriteWhole(SetFile file, const std::string& text) {
    const int fd = set_->Descriptor(file);
    return fd >= 0 && ops_.Allows(FileOp::Write, set_->Name(file)) && ::ftruncate(fd, 0) == 0 &&
           WriteFully(fd, text.data(), text.size(), 0);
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
    char countLine[64];
    std::snprintf(countLine, sizeof countLine, "Record Count: %ld\n",
                  stoppedLine_ != 0 ? -1L : recordCount_);
    const std::string log =
        (stoppedLine_ != 0 ? "Erorr Line: " + errorLine_ + "\n" : std::string()) + countLine;
    if (!WriteWhole(SetFile::Log, log)) {
        return (void)Fail(msg::kCannotWrite);
    }
    switch (set_->PublishSet()) {
    case OutputSet::Publication::Done:
        break;
    case OutputSet::Publication::NameTaken:
        return (void)Refuse(msg::kShpExists); // another run got there first
    case OutputSet::Publication::Failed:
        return (void)Fail(msg::kCannotWrite);
    }
    if (!set_->PublishLog()) {
        set_->Withdraw();
        return (void)Fail(msg::kCannotWrite);
    }
    if (options_.progress) {
        ReportProgress();
    }
    verdict_.Decide(stoppedLine_ != 0 ? RunOutcome::Stopped : RunOutcome::Completed, nullptr);
}

void Conversion::PublishFailureLog() {
    // The set is not published; the log says the run did not complete.
    CloseSet();
    if (set_ && (set_->Has(SetFile::Log) || set_->Make(SetFile::Log) >= 0) &&
        WriteWhole(SetFile::Log, "Record Count: -1\n")) {
        set_->PublishLog();
    }
}

bool Conversion::PlanColumns(const TableForm& form) {
    plan_.assign(fields_.size(), ColumnPlan{});
    int offset = 1; // the record starts with its deletion flag
    int column = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldInfo& field = fields_[i];
        ColumnPlan& plan = plan_[i];
        plan.mark = form.marks[i];
        plan.numeric = IsNumeric(field);
        if (!field.exported) {
            plan.role = ColumnPlan::Role::Ignore;
        } else if (field.isX) {
            plan.role = ColumnPlan::Role::X;
        } else if (field.isY) {
            plan.role = ColumnPlan::Role::Y;
        } else if (ColumnLayout layout; LayoutFor(field.type, layout)) {
            int width = 0;
            int decimals = 0;
            DBFGetFieldInfo(table_, column++, nullptr, &width, &decimals);
            plan.role = ColumnPlan::Role::Attribute;
            plan.kind = field.type;
            plan.offset = offset;
            plan.width = width;
            offset += width;
        }
    }
    recordLength_ = offset;
    if (column != DBFGetFieldCount(table_) || recordLength_ != table_->nRecordLength) {
        return Fail(msg::kCannotWrite);
    }
    return true;
}

ParseResult Conversion::ParseLines(BatchQueue& queue) {
    ParseResult result;
    // Whatever ends the parsing, the writing side learns that no more
    // batches come.
    struct Finish {
        BatchQueue& queue;
        Batch*& batch;
        ~Finish() {
            if (batch != nullptr) {
                queue.PutFull(batch);
            }
            queue.Finish();
        }
    };
    Batch* batch = nullptr;
    const Finish finish{queue, batch};
    try {
        const std::size_t fieldCount = fields_.size();
        const auto length = static_cast<std::size_t>(recordLength_);
        std::vector<std::string_view> tokens;
        tokens.reserve(fieldCount + 1);
        std::vector<char> scratch(256);
        if (Tallying()) {
            result.tallies.resize(fieldCount);
        }

        std::string_view line;
        long lineNumber = 0;
        // The header is read like any line, and checked like one.
        bool more = input_.Next(line);
        if (more) {
            lineNumber = 1;
            more = CheckText(line, lineNumber, result);
        }
        while (more && input_.Next(line)) {
            ++lineNumber;
            if (!CheckText(line, lineNumber, result)) {
                break;
            }
            if (line.empty()) {
                continue;
            }
            tokens.clear();
            ForEachToken(line, [&](std::string_view token) {
                tokens.push_back(token);
                return tokens.size() <= fieldCount;
            });
            if (Tallying()) {
                TallyLine(tokens, lineNumber, result.tallies);
            }
            // A line whose values do not match the header is reported and
            // stops the run before anything of it reaches the shape set.
            if (tokens.size() != fieldCount) {
                result.end = ParseResult::End::Line;
                result.line = lineNumber;
                result.errorLine.assign(line);
                break;
            }
            if (batch == nullptr && (batch = queue.TakeEmpty()) == nullptr) {
                result.end = ParseResult::End::WriterGaveUp;
                break;
            }
            if (scratch.size() <= line.size()) {
                scratch.resize(line.size() + 1);
            }
            char* record = batch->records.data() + batch->count * length;
            double* point = batch->coordinates.data() + batch->count * 2;
            point[0] = 0.0;
            point[1] = 0.0;
            std::memset(record, ' ', length);
            for (std::size_t i = 0; i < fieldCount; ++i) {
                const ColumnPlan& plan = plan_[i];
                switch (plan.role) {
                case ColumnPlan::Role::Ignore:
                    break;
                case ColumnPlan::Role::X:
                    point[0] = NumberValue(tokens[i], plan.mark, scratch.data());
                    break;
                case ColumnPlan::Role::Y:
                    point[1] = NumberValue(tokens[i], plan.mark, scratch.data());
                    break;
                case ColumnPlan::Role::Attribute:
                    if (plan.kind == FieldKind::String) {
                        // Never cut inside a character of the table's set.
                        const std::string_view token = tokens[i];
                        std::memcpy(record + plan.offset, token.data(),
                                    Cut(token, static_cast<std::size_t>(plan.width)));
                    } else {
                        FormatColumnValue(plan.kind, plan.mark, tokens[i], plan.width,
                                          record + plan.offset, scratch.data());
                    }
                    break;
                }
            }
            // A point no reader could place cannot be written: the line
            // stops the run like one with the wrong number of values.
            if (!IsPlaceable(point[0]) || !IsPlaceable(point[1])) {
                result.end = ParseResult::End::Line;
                result.line = lineNumber;
                result.errorLine.assign(line);
                break;
            }
            if (++batch->count * length == batch->records.size()) {
                bytesRead_.store(input_.BytesRead(), std::memory_order_relaxed);
                queue.PutFull(batch);
                batch = nullptr;
            }
        }
        if (result.end == ParseResult::End::Line) {
            // The character set and the decimal marks are decided over the
            // whole table, also the lines that the run no longer converts.
            ScanRest(tokens, lineNumber, result);
        }
        if (input_.Failed()) {
            result.end = ParseResult::End::ReadError;
        } else if (input_.DecodeFailed() && result.end != ParseResult::End::WriterGaveUp) {
            // The line after the last one read holds the bytes the set has
            // no character for.
            result.end = ParseResult::End::NotNamed;
            result.line = lineNumber + 1;
        }
    } catch (const std::bad_alloc&) {
        result.end = ParseResult::End::NoMemory;
    }
    bytesRead_.store(input_.BytesRead(), std::memory_order_relaxed);
    return result;
}

void Conversion::ScanRest(std::vector<std::string_view>& tokens, long& lineNumber,
                          ParseResult& result) {
    if (!Tallying() && !form_.text.provisional && !form_.text.named) {
        return;
    }
    std::string_view line;
    ParseResult checked;
    while (input_.Next(line)) {
        ++lineNumber;
        if (!CheckText(line, lineNumber, checked)) {
            result.end = checked.end;
            result.line = checked.line;
            return;
        }
        if (Tallying()) {
            tokens.clear();
            ForEachToken(line, [&](std::string_view token) {
                tokens.push_back(token);
                return tokens.size() <= fields_.size();
            });
            TallyLine(tokens, lineNumber, result.tallies);
        }
    }
}

bool Conversion::CheckText(std::string_view line, long lineNumber, ParseResult& result) const {
    const TextForm& text = form_.text;
    if (text.provisional && Utf8KindOf(line) == Utf8Kind::Invalid) {
        result.end = ParseResult::End::NotUtf8;
        result.line = lineNumber;
        return false;
    }
    if (text.named && !text.charset.convert && !IsValidLine(line, text.charset)) {
        result.end = ParseResult::End::NotNamed;
        result.line = lineNumber;
        return false;
    }
    return true;
}

bool Conversion::WriteBatch(const Batch& batch) {
    const auto length = static_cast<std::size_t>(recordLength_);
    for (std::size_t r = 0; r < batch.count; ++r) {
        if (!DBFWriteTuple(table_, DBFGetRecordCount(table_),
                           const_cast<char*>(batch.records.data() + r * length))) {
            return false;
        }
        point_->padfX[0] = point_->dfXMin = point_->dfXMax = batch.coordinates[2 * r];
        point_->padfY[0] = point_->dfYMin = point_->dfYMax = batch.coordinates[2 * r + 1];
        if (SHPWriteObject(shapes_, -1, point_) < 0 || context_.failed) {
            return false;
        }
        ++recordCount_;
    }
    return true;
}

ParseResult Conversion::ConvertLines() {
    if (point_ == nullptr) {
        double origin = 0.0;
        point_ = SHPCreateObject(SHPT_POINT, -1, 0, nullptr, nullptr, 1, &origin, &origin, nullptr,
                                 nullptr);
    }
    if (point_ == nullptr) {
        Fail(msg::kNoMemory);
        return {};
    }
    // The input is read and parsed on a thread of its own while this one
    // writes through the library, a batch of records at a time.
    const auto length = static_cast<std::size_t>(recordLength_);
    const std::size_t perBatch = std::max<std::size_t>(1, (std::size_t{512} << 10) / length);
    BatchQueue queue(4, perBatch, length);
    Worker<ParseResult> reader([this, &queue] { return ParseLines(queue); },
                               [&queue] { queue.Cancel(); });
    while (Batch* batch = queue.TakeFull()) {
        if (!verdict_.Decided() && !WriteBatch(*batch)) {
            Fail(context_.noMemory ? msg::kNoMemory : msg::kCannotWrite);
        }
        queue.PutEmpty(batch);
        if (!verdict_.Decided() && Cancelled()) {
            verdict_.Decide(RunOutcome::Cancelled, msg::kCancelled);
        }
        if (verdict_.Decided()) {
            queue.Cancel();
        } else if (options_.progress) {
            ReportProgress();
        }
    }
    ParseResult& parsed = reader.Join();
    if (context_.failed) {
        Fail(msg::kCannotWrite);
    }
    switch (parsed.end) {
    case ParseResult::End::Input:
    case ParseResult::End::WriterGaveUp:
        break;
    case ParseResult::End::ReadError:
        Fail(msg::kCannotRead);
        break;
    case ParseResult::End::NoMemory:
        Fail(msg::kNoMemory);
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
    mixed_.clear();
    for (std::size_t i = 0; i < parsed.tallies.size(); ++i) {
        if (parsed.tallies[i].Conflicting()) {
            mixed_.push_back(
                {i, parsed.tallies[i].firstCommaLine, parsed.tallies[i].firstPointLine});
        }
    }
    return std::move(parsed);
}

} // namespace

RunResult RunConversion(const std::string& outputPath, const std::string& inputPath,
                        const FieldList& fields, const UserMessage& message,
                        const RunOptions& options) {
    Conversion conversion(fields, message, options);
    return conversion.Run(outputPath, inputPath);
}

} // namespace varnoke
