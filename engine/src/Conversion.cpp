#include <varnoke/engine.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <varnoke/shapeio.h>
#include <varnoke/values.h>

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
        if (field.exported && !field.isX && !field.isY && LayoutFor(field.type, layout)) {
            ++count;
        }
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
        CloseOutputs(shapes_, table_);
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
    void Say(const char* text) const {
        if (message_) {
            message_(text);
        }
    }
    bool PlanColumns();
    bool ConvertLines();
    bool WriteLog(const std::string& text) {
        return log_->Write(text.data(), text.size()) == text.size();
    }
    void ReportProgress() {
        options_.progress(ConversionProgress{input_.BytesRead(), input_.Size(), recordCount_});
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
};

RunResult Conversion::Run(const std::string& outputPath, const std::string& inputPath) {
    // An attribute field of a kind that gets no column does not count: a
    // table without columns cannot hold the points' records.
    if (CountAttributeFields(fields_) == 0 || CountColumns(fields_) == 0) {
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
        CloseOutputs(shapes_, nullptr);
        shapes_ = nullptr;
        return Refuse(msg::kCannotCreateDbf);
    }
    SetToday(table_);
    log_ = BufferedFile::Open(names_.log, "w", context_);
    if (log_ == nullptr) {
        CloseOutputs(shapes_, table_);
        shapes_ = nullptr;
        table_ = nullptr;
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
        return Fail(readFailed_ ? msg::kCannotRead : msg::kCannotWrite);
    }

    // The headers, the index and the last buffered bytes are written only
    // when the set is closed: close it before the log may say it is whole.
    CloseOutputs(shapes_, table_);
    shapes_ = nullptr;
    table_ = nullptr;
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

bool Conversion::ConvertLines() {
    const std::size_t fieldCount = fields_.size();
    std::vector<std::string_view> tokens;
    tokens.reserve(fieldCount + 1);
    std::vector<char> record(static_cast<std::size_t>(recordLength_));
    std::vector<char> scratch(256);
    double x = 0.0;
    double y = 0.0;
    point_ = SHPCreateObject(SHPT_POINT, -1, 0, nullptr, nullptr, 1, &x, &y, nullptr, nullptr);
    std::uint64_t reported = 0;

    std::string_view line;
    long lineNumber = 1;
    if (!input_.Next(line)) { // the header
        readFailed_ = input_.Failed();
        return !readFailed_;
    }
    while (input_.Next(line)) {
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
        if (tokens.size() != fieldCount || point_ == nullptr) {
            result_.stopped = true;
            result_.stoppedLine = lineNumber;
            recordCount_ = -1;
            std::string text = "Erorr Line: ";
            text.append(line).push_back('\n');
            return WriteLog(text);
        }
        if (scratch.size() <= line.size()) {
            scratch.resize(line.size() + 1);
        }
        x = 0.0;
        y = 0.0;
        std::memset(record.data(), ' ', record.size());
        for (std::size_t i = 0; i < fieldCount; ++i) {
            const ColumnPlan& plan = plan_[i];
            switch (plan.role) {
            case ColumnPlan::Role::Ignore:
                break;
            case ColumnPlan::Role::X:
                x = NumericValue(tokens[i], scratch.data());
                break;
            case ColumnPlan::Role::Y:
                y = NumericValue(tokens[i], scratch.data());
                break;
            case ColumnPlan::Role::Attribute:
                FormatColumnValue(plan.kind, tokens[i], plan.width, record.data() + plan.offset,
                                  scratch.data());
                break;
            }
        }
        if (!DBFWriteTuple(table_, DBFGetRecordCount(table_), record.data())) {
            return false;
        }
        point_->padfX[0] = x;
        point_->padfY[0] = y;
        SHPComputeExtents(point_);
        if (SHPWriteObject(shapes_, -1, point_) < 0 || context_.failed) {
            return false;
        }
        ++recordCount_;
        if (options_.progress && input_.BytesRead() != reported) {
            reported = input_.BytesRead();
            ReportProgress();
        }
    }
    readFailed_ = input_.Failed();
    return !readFailed_ && !context_.failed;
}

RunResult Conversion::Fail(const char* text) {
    // The set is incomplete: remove it, so that it is neither taken for a
    // whole one nor in the way of the next try.
    CloseOutputs(shapes_, table_);
    shapes_ = nullptr;
    table_ = nullptr;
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
