#include <varnoke/engine.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <new>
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
#include "Tokens.h"

namespace varnoke {

// How a run ends, and what it leaves on disk:
//
//   Completed  the set (.shp, .shx, .dbf, .cpg) and a log "Record Count: N".
//   Stopped    the set with the points of the lines before the stopping
//              line, and a log "Erorr Line: <line>" then "Record Count: -1".
//   Cancelled  no set; a log "Record Count: -1".
//   Failed     no set; a log "Record Count: -1" where the log could be made.
//   Refused    nothing new but what the library made before it refused.
//
// Cancelled, Failed and Refused show one message; the others none.

namespace {

// The names a run hands to the library and the files that come of them.
struct OutputNames {
    std::string shp; // given to the library, which writes base.shp and base.shx
    std::string dbf; // given to the library, which writes base.dbf and base.cpg
    std::string log;
    std::string shpFile, shxFile, dbfFile, cpgFile;
};

OutputNames NamesFor(const std::string& outputPath) {
    std::string base = StripExtension(outputPath);
    if (base.empty()) {
        // The library keeps an extension that starts the name it is given
        // (".SHP" would become ".SHP.shp"); "./.SHP" becomes "./.shp".
        base = "./";
    }
    OutputNames names;
    names.shp = base + ".SHP";
    names.dbf = base + ".DBF";
    names.log = base + ".LOG";
    names.shpFile = base + ".shp";
    names.shxFile = base + ".shx";
    names.dbfFile = base + ".dbf";
    names.cpgFile = base + ".cpg";
    return names;
}

bool IsSameFile(const LineReader& input, const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && info.st_dev == input.Device() &&
           info.st_ino == input.Inode();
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
    enum class End { Input, Line, ReadError, WriterGaveUp, NoMemory } end = End::Input;
    long line = 0;         // End::Line: the line that stopped the run
    std::string errorLine; // and its text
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

// What the run does with the token at one position of a line.
struct ColumnPlan {
    enum class Role { Ignore, X, Y, Attribute } role = Role::Ignore;
    FieldKind kind = FieldKind::String;
    int offset = 0; // in the table record
    int width = 0;
};

class Conversion {
public:
    Conversion(const FieldList& fields, const UserMessage& message, const RunOptions& options)
        : fields_(fields), message_(message), options_(options),
          ops_(options.fileOps ? *options.fileOps : DefaultFileOps()), scope_(context_) {
        context_.ops = &ops_;
    }

    ~Conversion() {
        CloseSet();
        if (log_ != nullptr) {
            log_->Close();
        }
        if (point_ != nullptr) {
            SHPDestroyObject(point_);
        }
    }

    RunResult Run(const std::string& outputPath, const std::string& inputPath);

private:
    void Convert(const std::string& outputPath, const std::string& inputPath);
    void Refuse(const char* text) { verdict_.Decide(RunOutcome::Refused, text); }
    void Fail(const char* text) { verdict_.Decide(RunOutcome::Failed, text); }
    void CloseSet() {
        CloseOutputs(shapes_, table_);
        shapes_ = nullptr;
        table_ = nullptr;
    }
    void RemoveSet();
    void Say(const char* text) const {
        if (message_) {
            message_(text);
        }
    }
    bool PlanColumns();
    void ConvertLines();
    ParseResult ParseLines(BatchQueue& queue, bool pointAvailable);
    bool WriteBatch(const Batch& batch);
    bool WriteLog(const std::string& text) {
        return log_->Write(text.data(), text.size()) == text.size();
    }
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
    OutputNames names_;
    LineReader input_;
    SHPHandle shapes_ = nullptr;
    DBFHandle table_ = nullptr;
    BufferedFile* log_ = nullptr;
    bool logMade_ = false;
    bool setMade_ = false;
    SHPObject* point_ = nullptr;
    std::vector<ColumnPlan> plan_;
    int recordLength_ = 0;
    long recordCount_ = 0;
    long stoppedLine_ = 0;
    std::string errorLine_;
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
    result.logPath = names_.log;
    result.outcome = verdict_.Outcome();
    switch (result.outcome) {
    case RunOutcome::Completed:
        result.recordCount = recordCount_;
        break;
    case RunOutcome::Stopped:
        result.line = stoppedLine_;
        result.recordCount = -1;
        break;
    case RunOutcome::Cancelled:
    case RunOutcome::Failed:
        // The set is incomplete: remove it, so that it is neither taken
        // for a whole one nor in the way of the next try.
        RemoveSet();
        result.recordCount = -1;
        break;
    case RunOutcome::Refused:
        result.recordCount = -1;
        break;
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
        return Refuse(msg::kNoAttributeField);
    }
    if (!input_.Open(inputPath, ops_)) {
        return Refuse(msg::kInputNotFound);
    }
    names_ = NamesFor(outputPath);
    // Names differ in case here, so test both the names given to the library
    // and the lower-case files it would create: an existing set is never
    // overwritten.
    if (FileExists(names_.shp) || FileExists(names_.dbf) || FileExists(names_.shpFile) ||
        FileExists(names_.dbfFile)) {
        return Refuse(msg::kShpExists);
    }
    // The run truncates these three; an input among them would be lost.
    if (IsSameFile(input_, names_.shxFile) || IsSameFile(input_, names_.cpgFile) ||
        IsSameFile(input_, names_.log)) {
        return Refuse(msg::kInputIsOutput);
    }

    shapes_ = SHPCreateLL(names_.shp.c_str(), SHPT_POINT, &context_.hooks);
    if (shapes_ == nullptr) {
        return Refuse(msg::kCannotCreateShp);
    }
    setMade_ = true;
    table_ = DBFCreateLL(names_.dbf.c_str(), "UTF-8", &context_.hooks);
    if (table_ == nullptr) {
        CloseSet();
        return Refuse(msg::kCannotCreateDbf);
    }
    SetToday(table_);
    log_ = BufferedFile::Open(names_.log, "w", context_);
    if (log_ == nullptr) {
        CloseSet();
        return Refuse(msg::kCannotCreateLog);
    }
    logMade_ = true;
    if (!CreateAttributeColumns(fields_, table_, {})) {
        return Refuse(msg::kCannotCreateField);
    }
    if (!PlanColumns()) {
        return Fail(msg::kCannotWrite);
    }

    ConvertLines();
    if (verdict_.Decided()) {
        return;
    }

    // The headers, the index and the last buffered bytes are written only
    // when the set is closed: close it before the log may say it is whole.
    CloseSet();
    if (context_.failed) {
        return Fail(msg::kCannotWrite);
    }
    char countLine[64];
    std::snprintf(countLine, sizeof countLine, "Record Count: %ld\n",
                  stoppedLine_ != 0 ? -1L : recordCount_);
    const bool logged = WriteLog(countLine);
    const bool closed = log_->Close();
    log_ = nullptr;
    if (!logged || !closed) {
        return Fail(msg::kCannotWrite);
    }
    input_.Close();
    if (options_.progress) {
        ReportProgress();
    }
    verdict_.Decide(stoppedLine_ != 0 ? RunOutcome::Stopped : RunOutcome::Completed, nullptr);
}

bool Conversion::PlanColumns() {
    plan_.resize(fields_.size());
    int offset = 1; // the record starts with its deletion flag
    int column = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldInfo& field = fields_[i];
        ColumnPlan& plan = plan_[i];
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
    return column == DBFGetFieldCount(table_) && recordLength_ == table_->nRecordLength;
}

ParseResult Conversion::ParseLines(BatchQueue& queue, bool pointAvailable) {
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

        std::string_view line;
        long lineNumber = 1;
        bool more = input_.Next(line); // the header
        while (more && input_.Next(line)) {
            ++lineNumber;
            if (line.empty()) {
                continue;
            }
            tokens.clear();
            ForEachToken(line, [&](std::string_view token) {
                tokens.push_back(token);
                return tokens.size() <= fieldCount;
            });
            // A line whose values do not match the header is reported and
            // stops the run before anything of it reaches the shape set.
            if (tokens.size() != fieldCount || !pointAvailable) {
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
                    point[0] = NumericValue(tokens[i], scratch.data());
                    break;
                case ColumnPlan::Role::Y:
                    point[1] = NumericValue(tokens[i], scratch.data());
                    break;
                case ColumnPlan::Role::Attribute:
                    FormatColumnValue(plan.kind, tokens[i], plan.width, record + plan.offset,
                                      scratch.data());
                    break;
                }
            }
            if (++batch->count * length == batch->records.size()) {
                bytesRead_.store(input_.BytesRead(), std::memory_order_relaxed);
                queue.PutFull(batch);
                batch = nullptr;
            }
        }
        if (input_.Failed()) {
            result.end = ParseResult::End::ReadError;
        }
    } catch (const std::bad_alloc&) {
        result.end = ParseResult::End::NoMemory;
    }
    bytesRead_.store(input_.BytesRead(), std::memory_order_relaxed);
    return result;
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

void Conversion::ConvertLines() {
    double origin = 0.0;
    point_ =
        SHPCreateObject(SHPT_POINT, -1, 0, nullptr, nullptr, 1, &origin, &origin, nullptr, nullptr);
    // The input is read and parsed on a thread of its own while this one
    // writes through the library, a batch of records at a time.
    const auto length = static_cast<std::size_t>(recordLength_);
    const std::size_t perBatch = std::max<std::size_t>(1, (std::size_t{512} << 10) / length);
    BatchQueue queue(4, perBatch, length);
    Worker<ParseResult> reader(
        [this, &queue, available = point_ != nullptr] { return ParseLines(queue, available); },
        [&queue] { queue.Cancel(); });
    while (Batch* batch = queue.TakeFull()) {
        if (!verdict_.Decided() && !WriteBatch(*batch)) {
            Fail(msg::kCannotWrite);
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
    const ParseResult& parsed = reader.Join();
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
        if (!verdict_.Decided()) {
            stoppedLine_ = parsed.line;
            if (!WriteLog("Erorr Line: " + parsed.errorLine + "\n")) {
                Fail(msg::kCannotWrite);
            }
        }
        break;
    }
}

void Conversion::RemoveSet() {
    CloseSet();
    if (setMade_) {
        for (const std::string* file :
             {&names_.shpFile, &names_.shxFile, &names_.dbfFile, &names_.cpgFile}) {
            ::unlink(file->c_str());
        }
    }
    if (log_ == nullptr && logMade_) {
        // The log was closed, count line and all, but its close failed: what
        // it says can no longer be trusted, so write it anew.
        log_ = BufferedFile::Open(names_.log, "w", context_);
    }
    if (log_ != nullptr) {
        WriteLog("Record Count: -1\n");
        log_->Close();
        log_ = nullptr;
    }
    input_.Close();
}

} // namespace

RunResult RunConversion(const std::string& outputPath, const std::string& inputPath,
                        const FieldList& fields, const UserMessage& message,
                        const RunOptions& options) {
    Conversion conversion(fields, message, options);
    return conversion.Run(outputPath, inputPath);
}

} // namespace varnoke
