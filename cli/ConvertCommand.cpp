#include "ConvertCommand.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <varnoke/engine.h>

#include "Columns.h"
#include "CommandLine.h"
#include "Crs.h"
#include "ProgressBar.h"

namespace varnoke::cli {
namespace {

constexpr const char* kProgram = "varnoke-convert";

int UsageError(std::ostream& err, const std::string& what) {
    err << kProgram << ": " << what << '\n' << "Run with --help for more information.\n";
    err.flush();
    return kExitUsage;
}

std::string Quoted(const std::string& name) {
    return '"' + name + '"';
}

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

int ListColumns(const Names& names, const Console& console) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        console.out << i + 1 << '\t' << names[i] << '\n';
    }
    console.out.flush();
    if (!console.out) {
        console.err << kProgram << ": could not write the column list to standard output\n";
        return kExitFailed;
    }
    return kExitCompleted;
}

// Set by SIGINT, SIGTERM, SIGHUP and SIGQUIT while a run works: the run then
// stops and removes what it has begun, instead of leaving a broken set that
// blocks the next try.
std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
    gInterrupted.store(true);
}

// For as long as it lives: the signals that end a program from the terminal
// (Ctrl-C, Ctrl-Backslash, a closed terminal) or from outside cancel the run, and
// the two that a write can raise are ignored, so that such a write fails
// like any other: SIGPIPE (standard error is a closed pipe) and SIGXFSZ (an
// output file reaches the size limit, `ulimit -f`).
class SignalScope {
public:
    SignalScope() {
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        // Restart what the signal interrupts: a write to standard error cut
        // short with EINTR would leave the stream failed and the user without
        // the run's last message.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], i < kCancelling ? &action : &ignore, &old_[i]);
        }
    }
    ~SignalScope() {
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], &old_[i], nullptr);
        }
    }
    SignalScope(const SignalScope&) = delete;
    SignalScope& operator=(const SignalScope&) = delete;

private:
    static constexpr std::array<int, 6> kSignals = {SIGINT,  SIGTERM, SIGHUP,
                                                    SIGQUIT, SIGPIPE, SIGXFSZ};
    static constexpr std::size_t kCancelling = 4; // the first four
    std::array<struct sigaction, 6> old_{};
};

// Numeric columns whose values show both decimal marks: some of their values
// are not stored as the numbers they show, so the user is told which.
void ReportMixedColumns(const RunResult& result, const Names& names, std::ostream& err) {
    for (const MixedMarkColumn& mixed : result.mixedColumns) {
        err << kProgram << ": column " << mixed.field + 1 << ' ' << Quoted(names[mixed.field])
            << " has values with a decimal comma (first on line " << mixed.firstCommaLine
            << ") and with a decimal point (first on line " << mixed.firstPointLine
            << "); it was read with the decimal point, so values such as the one on line "
            << mixed.firstCommaLine << " are not the numbers they show\n";
    }
    err.flush();
}

// A table whose legacy code page could not be told keeps its bytes and gets
// no .cpg: the user can name its set, and should know which are likely.
void ReportUnknownCodePage(const RunResult& result, std::ostream& err) {
    if (result.charset.cpg.empty()) {
        err << kProgram
            << ": the table's code page could not be told, so its bytes were kept and no .cpg "
               "was written";
        const std::vector<std::string>& likely = result.charset.likely;
        for (std::size_t i = 0; i < likely.size() && i < 3; ++i) {
            err << (i == 0                                             ? "; it is likely "
                    : i + 1 == std::min<std::size_t>(likely.size(), 3) ? " or "
                                                                       : ", ")
                << likely[i];
        }
        err << ". Name the table's character set with --encoding, for example --encoding "
            << (likely.empty() ? std::string("CP1252 or --encoding MACINTOSH") : likely.front())
            << '\n';
        err.flush();
    }
}

int Convert(const ConvertOptions& line, const FieldList& fields, const Names& names,
            const TableInfo& table, const std::string& prj, const Console& console) {
    std::optional<ProgressBar> bar;
    RunOptions options;
    options.text.encoding = line.encoding.value_or("");
    options.prj = prj;
    options.decimal = line.decimal;
    options.cancel = &gInterrupted;
    // The run converts the table whose header gave the columns, or none.
    options.expectedInput = &table.identity;
    if (console.errTerminal >= 0 && !line.quiet) {
        bar.emplace(console.err, console.errTerminal);
        options.progress = [&bar](const ConversionProgress& progress) { bar->Update(progress); };
    }
    const UserMessage message = [&](const std::string& text) {
        if (bar) {
            bar->Clear();
        }
        console.err << text << '\n';
        console.err.flush();
    };

    RunResult result;
    {
        const SignalScope signals;
        result = RunConversion(line.output, line.input, fields, message, options);
    }
    if (bar) {
        bar->Clear();
    }
    const bool wroteSet =
        result.outcome == RunOutcome::Completed || result.outcome == RunOutcome::Stopped;
    if (!line.quiet && wroteSet) {
        ReportUnknownCodePage(result, console.err);
        ReportMixedColumns(result, names, console.err);
    }
    if (result.outcome == RunOutcome::Refused && result.line != 0) {
        // A table whose characters refused it: where that shows first.
        console.err << kProgram << ": the first such line is line " << result.line << '\n';
        console.err.flush();
    }
    switch (result.outcome) {
    case RunOutcome::Completed:
        break;
    case RunOutcome::Stopped:
        console.err << StoppedMessage(result.line) << '\n' << result.logPath << '\n';
        console.err.flush();
        return kExitStopped;
    case RunOutcome::Cancelled:
        return kExitInterrupted; // the engine has said so
    case RunOutcome::Refused:
    case RunOutcome::Failed:
        return kExitFailed; // the engine has said why
    }
    return kExitCompleted;
}

int RunCommand(int argc, const char* const* argv, const Console& console) {
    const CommandLine parsed = ParseCommandLine(argc, argv);
    switch (parsed.command) {
    case Command::Help:
    case Command::Version:
        console.out << parsed.text;
        console.out.flush();
        return kExitCompleted;
    case Command::Wrong:
        return UsageError(console.err, parsed.text);
    case Command::Convert:
    case Command::List:
        break;
    }
    const ConvertOptions& line = parsed.options;

    // The coordinate system and the header are read before anything is
    // created, so that every option is checked first.
    if (line.encoding && !IsKnownEncoding(*line.encoding)) {
        return UsageError(console.err, "--encoding " + *line.encoding +
                                           ": not a character set this program knows; give one "
                                           "such as UTF-8, UTF-16LE, CP1252, CP949 or MACINTOSH");
    }
    std::string prj;
    if (line.crs) {
        CrsResolution crs = ResolveCrs(*line.crs);
        if (!crs.ok) {
            return UsageError(console.err, "--crs: " + crs.error);
        }
        prj = std::move(crs.esriWkt);
    }
    FieldList fields;
    TableInfo table;
    const UserMessage message = [&console](const std::string& text) {
        console.err << text << '\n';
        console.err.flush();
    };
    TextOptions text;
    text.encoding = line.encoding.value_or("");
    if (!LoadFieldsFromHeader(line.input, fields, message, &table, text)) {
        return kExitFailed;
    }
    const Names names = DisplayNames(fields, table);
    if (parsed.command == Command::List) {
        return ListColumns(names, console);
    }
    ColumnResolution columns = ResolveColumns(fields, names, line.columns);
    if (!columns.ok) {
        return UsageError(console.err, columns.error);
    }
    return Convert(line, columns.fields, names, table, prj, console);
}

} // namespace

int RunConvertCommand(int argc, const char* const* argv, const Console& console) {
    try {
        return RunCommand(argc, argv, console);
    } catch (const std::bad_alloc&) {
        // The engine ends a run cleanly when memory runs out; this is for
        // the command line's own work around it.
        console.err << msg::kNoMemory << '\n';
        console.err.flush();
        return kExitFailed;
    }
}

} // namespace varnoke::cli
