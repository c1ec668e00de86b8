#include "ConvertRun.h"

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <varnoke/engine.h>

#include "Columns.h"
#include "Crs.h"
#include "Signals.h"
#include "ThreadTimes.h"

namespace varnoke::cli {
namespace {

// The columns' names as the user sees and types them: in UTF-8, decoded
// from the table's character set.
using Names = std::vector<std::string>;

Names DisplayNames(const FieldList& fields, const TableInfo& table) {
    Names names;
    for (const FieldInfo& field : fields) {
        names.push_back(NameForDisplay(field.name, table));
    }
    return names;
}

// False, after telling the user, when the character set the options name is
// unknown.
bool CheckEncoding(const ConvertOptions& options, MessageSink& messages) {
    if (options.encoding && !IsKnownEncoding(*options.encoding)) {
        const std::string list = EncodingNamesList();
        messages.UsageError("--encoding " + *options.encoding +
                            ": not a character set this program knows; " +
                            (list.empty() ? std::string("give one such as UTF-8, UTF-16LE, CP1252, "
                                                        "CP949 or MACINTOSH")
                                          : "give one of " + list + ", or a code-page number"));
        return false;
    }
    return true;
}

// How the table's text is read: in the character set the options name, or
// else the one the table shows.
TextOptions TextOptionsOf(const ConvertOptions& options) {
    TextOptions text;
    text.encoding = options.encoding.value_or("");
    return text;
}

// The header's columns, read as TextOptionsOf says. False when the engine
// has told the user why not.
bool LoadHeader(const ConvertOptions& options, MessageSink& messages, FieldList& fields,
                TableInfo& table) {
    return LoadFieldsFromHeader(options.input, fields, messages.AsUserMessage(), &table,
                                TextOptionsOf(options), options.format);
}

// Numeric columns whose values show both decimal marks: some of their values
// are not stored as the numbers they show, so the user is told which.
void ReportMixedColumns(const RunResult& result, const Names& names, MessageSink& messages) {
    for (const MixedMarkColumn& mixed : result.mixedColumns) {
        const std::string first = std::to_string(mixed.firstCommaLine);
        messages.Note(ColumnLabel(names, mixed.field) +
                      " has values with a decimal comma (first on line " + first +
                      ") and with a decimal point (first on line " +
                      std::to_string(mixed.firstPointLine) +
                      "); it was read with the decimal point, so values such as the one on line " +
                      first + " are not the numbers they show");
    }
}

// A table whose legacy code page could not be told keeps its bytes and gets
// no .cpg (the run's note says so): the user can name its set.
void SuggestEncoding(const RunResult& result, MessageSink& messages) {
    if (!result.charset.cpg.empty()) {
        return;
    }
    const std::vector<std::string>& likely = result.charset.likely;
    messages.Note(
        "name the table's character set with --encoding, for example --encoding " +
        (likely.empty() ? std::string("CP1252 or --encoding MACINTOSH") : likely.front()));
}

// Each line of `text` on a line of its own.
void ShowLines(std::string_view text, MessageSink& messages) {
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        messages.Show(std::string(text.substr(0, end)));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

} // namespace

int ListColumns(const ConvertOptions& options, std::ostream& out, MessageSink& messages) {
    FieldList fields;
    TableInfo table;
    if (!CheckEncoding(options, messages)) {
        return kExitUsage;
    }
    if (!LoadHeader(options, messages, fields, table)) {
        return kExitFailed;
    }
    const Names names = DisplayNames(fields, table);
    for (std::size_t i = 0; i < names.size(); ++i) {
        out << i + 1 << '\t' << names[i] << '\n';
    }
    out.flush();
    if (!out) {
        messages.Note("could not write the column list to standard output");
        return kExitFailed;
    }
    return kExitCompleted;
}

int Convert(const ConvertOptions& options, MessageSink& messages, const FileOps* fileOps) {
    // An output path without a file name is a wrong command line, told in
    // the engine's words. The character set, the coordinate system and the
    // columns are checked next, before anything is created.
    if (!OutputNamesAFile(options.output)) {
        messages.Show(msg::kNoFileName);
        if (!options.output.empty()) {
            messages.Show(options.output);
        }
        return kExitUsage;
    }
    if (!CheckEncoding(options, messages)) {
        return kExitUsage;
    }
    RunOptions run;
    if (options.crs) {
        crs::CrsResolution crs = crs::ResolveCrs(*options.crs);
        if (!crs.ok) {
            if (crs.failed) {
                messages.Note("--crs: " + crs.error);
                return kExitFailed;
            }
            messages.UsageError("--crs: " + crs.error);
            return kExitUsage;
        }
        run.prj = std::move(crs.esriWkt);
    }
    FieldList loaded;
    TableInfo table;
    if (!LoadHeader(options, messages, loaded, table)) {
        return kExitFailed;
    }
    const Names names = DisplayNames(loaded, table);
    const ColumnResolution columns = ResolveColumns(loaded, names, options.columns);
    if (!columns.ok) {
        messages.UsageError(columns.error);
        return kExitUsage;
    }

    run.text = TextOptionsOf(options);
    run.decimal = options.decimal;
    run.format = options.format;
    run.keepXY = options.keepXY;
    run.overwrite = options.overwrite;
    run.fileOps = fileOps;
    // The run converts the table whose header gave the columns, or none.
    run.expectedInput = &table.identity;
    if (!options.quiet) {
        messages.BeginProgress();
    }
    if (messages.ShowsProgress()) {
        run.progress = [&messages](const ConversionProgress& progress) {
            messages.Progress(progress);
        };
    }
    RunTimings timings;
    if (ThreadTimesWanted()) {
        run.timings = &timings;
    }
    RunResult result;
    {
        const InterruptScope interrupts;
        run.cancel = &interrupts.Flag();
        result = RunConversion({.output = options.output,
                                .input = options.input,
                                .fields = columns.fields,
                                .options = run},
                               messages.AsUserMessage());
    }
    messages.EndProgress();
    for (const std::string& line : ThreadTimesLines(timings)) {
        messages.Show(line);
    }

    const bool wroteSet =
        result.outcome == RunOutcome::Completed || result.outcome == RunOutcome::Stopped;
    if (!options.quiet && wroteSet) {
        ReportMixedColumns(result, names, messages);
    }
    if (result.outcome == RunOutcome::Refused && !result.existingFile.empty()) {
        messages.Note(options.overwrite
                          ? result.existingFile + " exists without its .shp: another conversion "
                                                  "may be writing this set"
                          : result.existingFile + " exists; --overwrite replaces the set");
    }
    if (result.outcome == RunOutcome::Refused && result.line != 0) {
        // A table whose characters refused it: where that shows first.
        messages.Note("the first such line is line " + std::to_string(result.line));
    }
    int status = kExitFailed; // Refused, Failed: the engine has said why
    switch (result.outcome) {
    case RunOutcome::Completed:
        status = kExitCompleted;
        break;
    case RunOutcome::Stopped:
        messages.Show(StoppedMessage(result.line));
        ShowLines(result.stopReason, messages);
        messages.Show(result.logPath);
        status = kExitStopped;
        break;
    case RunOutcome::Cancelled:
        status = kExitInterrupted; // the engine has said so
        break;
    case RunOutcome::Refused:
    case RunOutcome::Failed:
    case RunOutcome::Declined: // not asked: the command line sets no confirm
        break;
    }
    // What the run has to say of the set it wrote, also with --quiet.
    for (const std::string& note : result.notes) {
        ShowLines(note, messages);
    }
    if (wroteSet) {
        SuggestEncoding(result, messages);
    }
    return status;
}

} // namespace varnoke::cli
