#include <varnoke/engine.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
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
    RunResult Refuse(const char* text) {
        Say(text);
        return result_;
    }
    RunResult Fail(const char* text);
    void CloseSet() {
        CloseOutputs(shapes_, table_);
        shapes_ = nullptr;
        table_ = nullptr;
    }
    void Say(const char* text) const {
        if (message_) {
            message_(text);
        }
    }
    bool PlanColumns();
    bool ConvertLines();
    void ParseLines(BatchQueue& queue, bool pointAvailable);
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
    RunResult result_;
    OutputNames names_;
    LineReader input_;
    SHPHandle shapes_ = nullptr;
    DBFHandle table_ = nullptr;
    BufferedFile* log_ = nullptr;
    SHPObject* point_ = nullptr;
    std::vector<ColumnPlan> plan_;
    int recordLength_ = 0;
    long recordCount_ = 0;
    bool readFailed_ = false;
    bool logOpened_ = false;
    std::string errorLine_;
    std::atomic<std::uint64_t> bytesRead_{0};
};

RunResult Conversion::Run(const std::string& outputPath, const std::string& inputPath) {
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
    result_.logPath = names_.log;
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
    logOpened_ = true;
    if (!CreateAttributeColumns(fields_, table_, message_)) {
        return result_; // the message has been shown
    }
    if (!PlanColumns()) {
        return Fail(msg::kCannotWrite);
    }

    if (!ConvertLines()) {
        return Fail(result_.cancelled ? msg::kCancelled
                    : readFailed_     ? msg::kCannotRead
                                      : msg::kCannotWrite);
    }

    // The headers, the index and the last buffered bytes are written only
    // when the set is closed: close it before the log may say it is whole.
    CloseSet();
    if (context_.failed) {
        return Fail(msg::kCannotWrite);
    }
    result_.recordCount = recordCount_;
    char countLine[64];
    std::snprintf(countLine, sizeof countLine, "Record Count: %ld\n", recordCount_);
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
    result_.completed = true;
    return result_;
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

void Conversion::ParseLines(BatchQueue& queue, bool pointAvailable) {
    const std::size_t fieldCount = fields_.size();
    const auto length = static_cast<std::size_t>(recordLength_);
    std::vector<std::string_view> tokens;
    tokens.reserve(fieldCount + 1);
    std::vector<char> scratch(256);
    Batch* batch = nullptr;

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
        // A line whose values do not match the header is reported and stops
        // the run before anything of it reaches the shape set.
        if (tokens.size() != fieldCount || !pointAvailable) {
            result_.stopped = true;
            result_.stoppedLine = lineNumber;
            errorLine_.assign(line);
            break;
        }
        if (batch == nullptr && (batch = queue.TakeEmpty()) == nullptr) {
            break; // the writing side has failed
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
    readFailed_ = input_.Failed();
    bytesRead_.store(input_.BytesRead(), std::memory_order_relaxed);
    if (batch != nullptr) {
        queue.PutFull(batch);
    }
    queue.Finish();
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

bool Conversion::ConvertLines() {
    double origin = 0.0;
    point_ =
        SHPCreateObject(SHPT_POINT, -1, 0, nullptr, nullptr, 1, &origin, &origin, nullptr, nullptr);
    // The input is read and parsed on a thread of its own while this one
    // writes through the library, a batch of records at a time.
    const auto length = static_cast<std::size_t>(recordLength_);
    const std::size_t perBatch = std::max<std::size_t>(1, (std::size_t{512} << 10) / length);
    BatchQueue queue(4, perBatch, length);
    std::thread reader(
        [this, &queue, available = point_ != nullptr] { ParseLines(queue, available); });
    bool written = true;
    while (Batch* batch = queue.TakeFull()) {
        if (written && !WriteBatch(*batch)) {
            written = false;
            queue.Cancel();
        }
        queue.PutEmpty(batch);
        if (written && Cancelled()) {
            result_.cancelled = true;
            queue.Cancel();
        }
        if (written && !result_.cancelled && options_.progress) {
            ReportProgress();
        }
    }
    reader.join();
    if (result_.cancelled) {
        return false;
    }
    if (!written || context_.failed) {
        readFailed_ = false;
        return false;
    }
    if (readFailed_) {
        return false;
    }
    if (result_.stopped) {
        recordCount_ = -1;
        return WriteLog("Erorr Line: " + errorLine_ + "\n");
    }
    return true;
}

RunResult Conversion::Fail(const char* text) {
    // The set is incomplete: remove it, so that it is neither taken for a
    // whole one nor in the way of the next try.
    CloseSet();
    for (const std::string* file :
         {&names_.shpFile, &names_.shxFile, &names_.dbfFile, &names_.cpgFile}) {
        ::unlink(file->c_str());
    }
    if (log_ == nullptr && logOpened_) {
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
    result_.completed = false;
    result_.recordCount = -1;
    Say(text);
    return result_;
}

} // namespace

RunResult RunConversion(const std::string& outputPath, const std::string& inputPath,
                        const FieldList& fields, const UserMessage& message,
                        const RunOptions& options) {
    Conversion conversion(fields, message, options);
    return conversion.Run(outputPath, inputPath);
}

} // namespace varnoke
