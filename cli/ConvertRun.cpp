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
                                TextOptionsOf(options), options.format, options.findFormat);
}

// A separator by the name --separator takes, which every shell passes as it
// is.
const char* SeparatorName(Separator separator) {
    switch (separator) {
    case Separator::Tab:
        return "tab";
    case Separator::Comma:
        return "comma";
    case Separator::Semicolon:
        return "semicolon";
    case Separator::Pipe:
        return "pipe";
    }
    return "tab";
}

// The options that read a table whose only column's name holds `separator`.
std::string SeparatorOptions(Separator separator, bool findFormat) {
    const std::string named = std::string("--separator ") + SeparatorName(separator);
    return findFormat ? named : "--separator auto or " + named;
}

// A hint of the engine's in this program's words, naming its options.
std::string HintText(const Hint& hint, const Names& names, bool findFormat) {
    switch (hint.kind) {
    case HintKind::EmptyCells:
        return "Two TABs in a row count as one; varnoke-convert --empty-cells reads them as an "
               "empty cell.";
    case HintKind::Quotes:
        return "varnoke-convert --quotes reads such cells without their quotes.";
    case HintKind::Separator:
        return "The header has one column, \"" + (names.empty() ? std::string() : names[0]) +
               "\": where the cells are separated by " + SeparatorPlural(hint.separator) +
               ", varnoke-convert " + SeparatorOptions(hint.separator, findFormat) + " reads them.";
    }
    return {};
}

void ShowHints(const RunResult& result, HintKind kind, const Names& names, bool findFormat,
               MessageSink& messages) {
    for (const Hint& hint : result.hints) {
        if (hint.kind == kind) {
            messages.Show(HintText(hint, names, findFormat));
        }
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
    // The reading found, and the options that divide a header of one column
    // holding another separator, on standard error: standard output is the
    // list.
    if (table.found) {
        messages.Show(FoundFormatNote(*table.found));
    }
    for (const Hint& hint : table.hints) {
        if (hint.kind == HintKind::Separator) {
            messages.Show(HintText(hint, names, options.findFormat));
        }
    }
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
        std::string error = columns.error;
        for (const Hint& hint : table.hints) {
            if (hint.kind == HintKind::Separator) {
                error += "; where the cells are separated by " +
                         std::string(SeparatorPlural(hint.separator)) + ", " +
                         SeparatorOptions(hint.separator, options.findFormat) + " reads them";
            }
        }
        messages.UsageError(error);
        return kExitUsage;
    }

    run.text = TextOptionsOf(options);
    run.decimal = options.decimal;
    run.format = options.format;
    run.findFormat = options.findFormat;
    run.badLines = options.badLines;
    run.keepXY = options.keepXY;
    run.stringWidths = options.stringWidths;
    run.stringWidth = options.stringWidth;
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
        ShowHints(result, HintKind::EmptyCells, names, options.findFormat, messages);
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
    // The reading found comes first, with what it suggests; then a header
    // of one column that holds another separator, the likely cause of what
    // the other notes say.
    std::size_t next = 0;
    if (result.found && !result.notes.empty()) {
        ShowLines(result.notes[next++], messages);
        ShowHints(result, HintKind::Quotes, names, options.findFormat, messages);
    }
    ShowHints(result, HintKind::Separator, names, options.findFormat, messages);
    for (; next < result.notes.size(); ++next) {
        ShowLines(result.notes[next], messages);
    }
    if (wroteSet) {
        SuggestEncoding(result, messages);
    }
    return status;
}

} // namespace varnoke::cli
