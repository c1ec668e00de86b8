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

#include <CLI/CLI.hpp>
#include <varnoke/engine.h>

#include "Columns.h"
#include "Crs.h"
#include "ProgressBar.h"

#ifndef VARNOKE_VERSION
#error "VARNOKE_VERSION must be defined by the build"
#endif

namespace varnoke::cli {
namespace {

constexpr const char* kProgram = "varnoke-convert";

constexpr const char* kUsage =
    R"(Usage: varnoke-convert [OPTIONS] INPUT OUTPUT
       varnoke-convert --list INPUT

Converts the tab-separated text table INPUT into a point shapefile named after
OUTPUT (its .shp, .shx, .dbf and .cpg, with a .LOG of the run beside them).
Every column of INPUT's header becomes a String attribute unless an option
says otherwise. COLUMN is a column's name exactly as the header writes it, or,
where no column has that name, its position (1 is the first column); write
--x=NAME for a name that begins with '-'.

Options:
  -x, --x COLUMN         the column that holds X (may be repeated)
  -y, --y COLUMN         the column that holds Y (may be repeated)
  -i, --integer COLUMN   store COLUMN as Integer (may be repeated)
  -f, --float COLUMN     store COLUMN as Float (may be repeated)
  -s, --skip COLUMN      do not export COLUMN (may be repeated)
  -e, --encoding NAME    the table's character set (UTF-8, UTF-16LE, CP1252,
                         CP949, MACINTOSH, ...), where it is not to be found
                         from the table itself
      --decimal-comma    read every number with the decimal comma: 12,5 is 12.5
      --decimal-point    read every number with the decimal point: 1,250 is 1250
      --crs CRS          the coordinate reference system of X and Y, written as
                         the set's .prj: a code such as EPSG:5186, WKT,
                         PROJJSON, a PROJ string, or @FILE to read one
  -l, --list             print the header's columns, one "POSITION<TAB>NAME"
                         line each, and exit
  -q, --quiet            no progress display
  -h, --help             print this usage and exit
      --version          print the program's version and exit

X and Y columns are stored as coordinates (Float), not as attributes; without
--x or --y that coordinate is 0. The output files must not exist yet.

Exit status:
  0  the conversion completed
  1  the conversion was refused or failed; the message says why
  2  the command line is wrong; nothing was created
  3  a line whose values do not match the header stopped the conversion; the
     points before it were written, and the LOG file names the line
  130  interrupted (SIGINT, SIGTERM, SIGHUP or SIGQUIT); the files the
       conversion had begun were removed
)";

// What the command line asks for, before the columns are looked up.
struct CommandLine {
    std::string input;
    std::string output;
    bool hasOutput = false;
    bool list = false;
    bool quiet = false;
    std::vector<std::string> x;
    std::vector<std::string> y;
    std::vector<std::string> integer;
    std::vector<std::string> floating;
    std::vector<std::string> skip;
    std::string crs;
    bool hasCrs = false;
    std::string encoding;
    bool hasEncoding = false;
    bool decimalComma = false;
    bool decimalPoint = false;
};

enum class Parsed { Run, Help, Version, Error };

struct ParseOutcome {
    Parsed kind = Parsed::Run;
    std::string error;
};

CLI::Option* AddColumnOption(CLI::App& app, const char* names, std::vector<std::string>& values) {
    // One value per occurrence: "-x EAST in.txt out.shp" must leave the
    // paths to the positionals.
    return app.add_option(names, values)->type_name("COLUMN")->allow_extra_args(false);
}

ParseOutcome Parse(int argc, const char* const* argv, CommandLine& line) {
    CLI::App app{"", kProgram};
    app.set_version_flag("--version", VARNOKE_VERSION);
    AddColumnOption(app, "-x,--x", line.x);
    AddColumnOption(app, "-y,--y", line.y);
    AddColumnOption(app, "-i,--integer", line.integer);
    AddColumnOption(app, "-f,--float", line.floating);
    AddColumnOption(app, "-s,--skip", line.skip);
    app.add_flag("--decimal-comma", line.decimalComma);
    app.add_flag("--decimal-point", line.decimalPoint);
    CLI::Option* encoding = app.add_option("-e,--encoding", line.encoding)->type_name("NAME");
    CLI::Option* crs = app.add_option("--crs", line.crs)->type_name("CRS");
    app.add_flag("-l,--list", line.list);
    app.add_flag("-q,--quiet", line.quiet);
    app.add_option("INPUT", line.input)->required();
    CLI::Option* output = app.add_option("OUTPUT", line.output);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {Parsed::Help, {}};
    } catch (const CLI::CallForVersion&) {
        return {Parsed::Version, {}};
    } catch (const CLI::ParseError& error) {
        return {Parsed::Error, error.what()};
    }
    line.hasOutput = output->count() > 0;
    line.hasCrs = crs->count() > 0;
    line.hasEncoding = encoding->count() > 0;

    const bool columnOptions = !line.x.empty() || !line.y.empty() || !line.integer.empty() ||
                               !line.floating.empty() || !line.skip.empty() || line.decimalComma ||
                               line.decimalPoint;
    if (line.list && (line.hasOutput || columnOptions || line.hasCrs)) {
        return {Parsed::Error, "--list takes INPUT alone"};
    }
    if (!line.list && !line.hasOutput) {
        return {Parsed::Error, "OUTPUT is required"};
    }
    if (line.decimalComma && line.decimalPoint) {
        return {Parsed::Error, "--decimal-comma and --decimal-point exclude each other"};
    }
    return {};
}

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

// The column options in the order they are given, option by option.
std::vector<ColumnRequest> ColumnRequests(const CommandLine& line) {
    std::vector<ColumnRequest> requests;
    const auto add = [&requests](ColumnRole role, const std::vector<std::string>& columns) {
        for (const std::string& column : columns) {
            requests.push_back({role, column});
        }
    };
    add(ColumnRole::X, line.x);
    add(ColumnRole::Y, line.y);
    add(ColumnRole::Integer, line.integer);
    add(ColumnRole::Float, line.floating);
    add(ColumnRole::Skip, line.skip);
    return requests;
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

int Convert(const CommandLine& line, const FieldList& fields, const Names& names,
            const TableInfo& table, const std::string& prj, const Console& console) {
    std::optional<ProgressBar> bar;
    RunOptions options;
    options.text.encoding = line.encoding;
    options.prj = prj;
    options.decimal = line.decimalComma   ? DecimalChoice::Comma
                      : line.decimalPoint ? DecimalChoice::Point
                                          : DecimalChoice::ByColumn;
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
    CommandLine line;
    const ParseOutcome parsed = Parse(argc, argv, line);
    switch (parsed.kind) {
    case Parsed::Help:
        console.out << kUsage;
        console.out.flush();
        return kExitCompleted;
    case Parsed::Version:
        console.out << kProgram << ' ' << VARNOKE_VERSION << '\n';
        console.out.flush();
        return kExitCompleted;
    case Parsed::Error:
        return UsageError(console.err, parsed.error);
    case Parsed::Run:
        break;
    }

    // The coordinate system and the header are read before anything is
    // created, so that every option is checked first.
    if (line.hasEncoding && !IsKnownEncoding(line.encoding)) {
        return UsageError(console.err, "--encoding " + line.encoding +
                                           ": not a character set this program knows; give one "
                                           "such as UTF-8, UTF-16LE, CP1252, CP949 or MACINTOSH");
    }
    std::string prj;
    if (line.hasCrs) {
        CrsResolution crs = ResolveCrs(line.crs);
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
    text.encoding = line.encoding;
    if (!LoadFieldsFromHeader(line.input, fields, message, &table, text)) {
        return kExitFailed;
    }
    const Names names = DisplayNames(fields, table);
    if (line.list) {
        return ListColumns(names, console);
    }
    ColumnResolution columns = ResolveColumns(fields, names, ColumnRequests(line));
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
