/*
 * Turns the program's arguments into a CommandLine: the command to run with its ConvertOptions, or
 * a text for the caller to show (help, version, or why the line is wrong). ParseCommandLine
 * declares the options to CLI11, which stores their values through references to its locals and to
 * the result's own options, so both must stay in place until the parse is over. After the parse it
 * turns words such as "skip" into enum values and checks the combinations CLI11 is not told about.
 * UsageFormatter shapes the help text alone and has no part in parsing. Errors leave as returned
 * text, not as exceptions of CLI11.
 */
#include "CommandLine.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <CLI/CLI.hpp>

#include "ConvertCommand.h"
#include "HelpSwitch.h"

#ifndef VARNOKE_VERSION
#error "VARNOKE_VERSION must be defined by the build"
#endif

namespace varnoke::cli {
namespace {

// What the program does, between the usage lines and the options.
constexpr const char* kDescription =
    R"(Converts the tab-separated text table INPUT into a point shapefile named after
OUTPUT (its .shp, .shx, .dbf and .cpg, with a .LOG of the run beside them).
Every column of INPUT's header becomes a String attribute unless an option
says otherwise. COLUMN is a column's name exactly as the header writes it, or,
where no column has that name, its position (1 is the first column); write
--x=NAME for a name that begins with '-'.)";

// After the options.
constexpr const char* kFooter =
    R"(X and Y columns are stored as coordinates (Float), not as attributes; without
--x or --y that coordinate is 0. The output files must not exist yet, unless
--overwrite is given.

Exit status:
  0  the conversion completed
  1  the conversion was refused or failed; the message says why
  2  the command line is wrong; nothing was created
  3  a line whose values do not match the header stopped the conversion; the
     points before it were written, and the LOG file names the line
  130  interrupted (SIGINT, SIGTERM, SIGHUP or SIGQUIT); the files the
       conversion had begun were removed)";

// The usage as --help prints it: the usage lines, the description, the
// options with their descriptions wrapped beside them, and the footer.
class UsageFormatter : public CLI::Formatter {
public:
    // The two widths work together: descriptions start at column 25 and wrap at 80 - 25 = 55
    // characters, so a line of help ends by column 80 unless a single word is longer than that.
    static constexpr std::size_t kLineWidth = 80;
    static constexpr std::size_t kDescriptionColumn = 25;

    // `otherUsages`: the other forms of the command, after its name.
    explicit UsageFormatter(std::vector<std::string> otherUsages)
        : otherUsages_(std::move(otherUsages)) {
        // Must be the same constant that make_option_desc subtracts, or the text would be wrapped
        // for a column it does not start in.
        column_width(kDescriptionColumn);
    }

    // Puts the usage lines before the description. make_groups calls back into the make_option_
    // overrides below for each option it lists.
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override {
        return make_usage(app, name) + "\n" + make_description(app) + make_groups(app, mode) +
               "\n" + make_footer(app);
    }

    // "Usage: NAME [OPTIONS] INPUT OUTPUT", and the other forms below it.
    std::string make_usage(const CLI::App* app, std::string name) const override {
        // The label's length, 7, is also the indent of the other forms, so that the program's name
        // stands in one column on every usage line.
        const std::string label = "Usage: ";
        std::string usage = label + name + " [OPTIONS]";
        for (const CLI::Option* positional :
             app->get_options([](const CLI::Option* option) { return option->get_positional(); })) {
            // The bare name without brackets, in the order the positionals were added: INPUT, then
            // OUTPUT.
            usage += " " + positional->get_name(true, false);
        }
        usage += "\n";
        for (const std::string& other : otherUsages_) {
            usage += std::string(label.size(), ' ') + name + " " + other + "\n";
        }
        return usage;
    }

    // INPUT and OUTPUT are told of in the description.
    std::string make_positionals(const CLI::App*) const override { return {}; }

    // "-x, --x", and "    --crs" where there is no short name, so that the
    // long names line up.
    std::string make_option_name(const CLI::Option* option, bool positional) const override {
        // Positionals have no dashes to line up, so the base class names them.
        if (positional) {
            return CLI::Formatter::make_option_name(option, positional);
        }
        std::string names;
        for (const std::string& name : option->get_snames()) {
            names += "-" + name + ", ";
        }
        // Four blanks are as wide as "-x, ", the prefix of an option with a one-letter name.
        if (names.empty()) {
            names = "    ";
        }
        const std::vector<std::string>& longNames = option->get_lnames();
        for (std::size_t i = 0; i < longNames.size(); ++i) {
            names += (i == 0 ? "--" : ", --") + longNames[i];
        }
        return names;
    }

    // The value an option takes ("COLUMN"), nothing for a flag.
    std::string make_option_opts(const CLI::Option* option) const override {
        // A flag has type size 0. Without the test its type name could be printed as if it took a
        // value.
        return option->get_type_size() != 0 ? " " + option->get_type_name() : std::string();
    }

    std::string make_option_desc(const CLI::Option* option) const override {
        return Wrapped(option->get_description(), kLineWidth - kDescriptionColumn);
    }

private:
    std::vector<std::string> otherUsages_;

    // `text` broken at spaces into lines of at most `width` characters,
    // where its words allow.
    static std::string Wrapped(const std::string& text, std::size_t width) {
        // Greedy: each word goes on the current line if it still fits with the blank before it. At
        // width 55, a line of 50 characters takes a word of 4 (50 + 1 + 4 = 55), but a word of 5
        // starts a new line.
        std::string wrapped;
        std::size_t lineLength = 0;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(' ', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            const std::string_view word(text.data() + start, end - start);
            // The first word of a line is never measured, so a word longer than `width` gets a
            // line of its own, uncut, instead of an empty line before it.
            if (lineLength != 0 && lineLength + 1 + word.size() > width) {
                wrapped += '\n';
                lineLength = 0;
            } else if (lineLength != 0) {
                wrapped += ' ';
                ++lineLength;
            }
            wrapped += word;
            lineLength += word.size();
            // Skips the blank just found. After the last word this lies past the end of the text,
            // which ends the loop.
            start = end + 1;
        }
        return wrapped;
    }
};

// CLI11 keeps a reference to `values` and fills it during the parse, so the vector must neither
// move nor die before then.
CLI::Option* AddColumnOption(CLI::App& app, const char* names, std::vector<std::string>& values,
                             const char* description) {
    // One value per occurrence: "-x EAST in.txt out.shp" must leave the
    // paths to the positionals.
    return app.add_option(names, values, description)->type_name("COLUMN")->allow_extra_args(false);
}

// One column option: the role it gives, the values CLI11 collects for it in the order given, and
// the handle by which the parse order is matched to it. The app owns the handle, so it is valid
// only as long as the app.
struct ColumnOption {
    ColumnRole role;
    std::vector<std::string> columns;
    CLI::Option* option = nullptr;
};

// The separator `name` names: the character itself or its name.
std::optional<Separator> SeparatorNamed(const std::string& name) {
    // Matched whole and with regard to letter case: "comma" is found, "Comma" is not and becomes
    // an error in the caller.
    static constexpr std::pair<std::string_view, Separator> kNames[] = {
        {",", Separator::Comma},     {"comma", Separator::Comma},
        {";", Separator::Semicolon}, {"semicolon", Separator::Semicolon},
        {"|", Separator::Pipe},      {"pipe", Separator::Pipe},
        {"\t", Separator::Tab},      {"tab", Separator::Tab}};
    for (const auto& [text, separator] : kNames) {
        if (name == text) {
            return separator;
        }
    }
    return std::nullopt;
}

// What --bad-lines `name` asks for.
std::optional<BadLines> BadLinesNamed(const std::string& name) {
    if (name == "stop") {
        return BadLines::Stop;
    }
    if (name == "skip") {
        return BadLines::Skip;
    }
    return std::nullopt;
}

// The widths --string-width takes: "fit", or 1 to kMaxStringWidth in
// decimal digits.
bool ReadStringWidth(const std::string& text, ConvertOptions& options) {
    // With "fit" the number in options.stringWidth is left as it was; stringWidths alone carries
    // the choice.
    if (text == "fit") {
        options.stringWidths = StringWidths::Fit;
        return true;
    }
    int width = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, width);
    // from_chars would accept a leading minus, hence the look at the first character. "12a" fails
    // as the number stops before the end, and a number too large for int fails by its error code.
    // "007" passes as 7.
    if (text.empty() || text[0] < '0' || text[0] > '9' || error != std::errc() || stop != end ||
        width < 1 || width > kMaxStringWidth) {
        return false;
    }
    // Set only once the text has passed every test, so a refused width leaves the options
    // untouched.
    options.stringWidths = StringWidths::Fixed;
    options.stringWidth = width;
    return true;
}

// Sets the text alone: `command` keeps the value a new CommandLine starts with, which is how every
// wrong line is returned.
CommandLine Wrong(std::string what) {
    CommandLine wrong;
    wrong.text = std::move(what);
    return wrong;
}

} // namespace

// Works in a fixed order: declare the options, look for the system's help switch, parse, rebuild
// the order of the column options, turn names into values, then check combinations. The first
// error found is the one returned, so a bad --bad-lines word is reported before a clash with
// --list.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    ConvertOptions& options = line.options;
    // The positions matter: the add calls below fill columns[0] to columns[4] by number, each with
    // the names and help of the role set here. Being an array, it also keeps the vectors in place
    // while CLI11 refers to them.
    std::array<ColumnOption, 5> columns = {{{ColumnRole::X, {}},
                                            {ColumnRole::Y, {}},
                                            {ColumnRole::Integer, {}},
                                            {ColumnRole::Float, {}},
                                            {ColumnRole::Skip, {}}}};
    bool decimalComma = false;
    bool decimalPoint = false;
    bool list = false;
    // Optional, so that "not given" differs from every value that can be typed. The --list check
    // needs just that for badLines and stringWidth.
    std::optional<std::string> separator;
    // Kept apart from options.format, since choosing a separator later replaces that whole format
    // and would wipe out flags stored there directly.
    bool emptyCells = false;
    bool quotes = false;
    std::optional<std::string> badLines;
    std::optional<std::string> stringWidth;

    CLI::App app{kDescription, kProgram};
    // Options are written -x and --x everywhere: a path that starts with '/'
    // (the root of the current drive on Windows) is a path, never an option.
    app.allow_windows_style_options(false);
    app.formatter(std::make_shared<UsageFormatter>(std::vector<std::string>{"--list INPUT"}));
    app.footer(kFooter);
    columns[0].option = AddColumnOption(app, "-x,--x", columns[0].columns,
                                        "the column that holds X (may be repeated)");
    columns[1].option = AddColumnOption(app, "-y,--y", columns[1].columns,
                                        "the column that holds Y (may be repeated)");
    columns[2].option = AddColumnOption(app, "-i,--integer", columns[2].columns,
                                        "store COLUMN as Integer (may be repeated)");
    columns[3].option = AddColumnOption(app, "-f,--float", columns[3].columns,
                                        "store COLUMN as Float (may be repeated)");
    columns[4].option = AddColumnOption(app, "-s,--skip", columns[4].columns,
                                        "do not export COLUMN (may be repeated)");
    app.add_option("-e,--encoding", options.encoding,
                   "the table's character set (UTF-8, UTF-16LE, CP1252, CP949, MACINTOSH, "
                   "...), where it is not to be found from the table itself")
        ->type_name("NAME");
    app.add_flag("--decimal-comma", decimalComma,
                 "read every number with the decimal comma: 12,5 is 12.5");
    app.add_flag("--decimal-point", decimalPoint,
                 "read every number with the decimal point: 1,250 is 1250");
    app.add_option("--crs", options.crs,
                   "the coordinate reference system of X and Y, written as the set's .prj: a "
                   "code such as EPSG:5186, WKT, PROJJSON, a PROJ string, or @FILE to read one")
        ->type_name("CRS");
    app.add_option("--separator", separator,
                   "the character between cells: , ; | or TAB (the default), also named comma, "
                   "semicolon, pipe or tab; one other than TAB brings --empty-cells and --quotes; "
                   "auto finds the table's separator, empty cells and quotes from the table")
        ->type_name("C");
    app.add_flag("--empty-cells", emptyCells,
                 "every separator separates: two in a row make an empty cell, stored blank");
    app.add_flag("--quotes", quotes,
                 "a cell that starts with \" runs to the matching \" (\"\" for a quote inside) "
                 "and may hold separators and line breaks; the quotes are not stored");
    app.add_option("--bad-lines", badLines,
                   "what a line that is not a whole point does: stop (the default) stops the "
                   "conversion there; skip leaves the line out, lists it in OUTPUT's "
                   ".skipped.txt and goes on (--skip leaves out a column)")
        ->type_name("MODE");
    app.add_option("--string-width", stringWidth,
                   "the bytes of each String column: 1 to 254 (250 by default), or fit, as "
                   "many as its longest value (the table is read once more to measure them); "
                   "a longer value is cut")
        ->type_name("N|fit");
    app.add_flag("--overwrite", options.overwrite,
                 "replace an existing set of OUTPUT's name, once the conversion has one to "
                 "write (completed or stopped)");
    app.add_flag("--keep-xy", options.keepXY,
                 "also store the X and Y columns as Float attributes under their names");
    app.add_flag("-l,--list", list,
                 "print the header's columns, one \"POSITION<TAB>NAME\" line each, and exit");
    app.add_flag("-q,--quiet", options.quiet, "no progress display");
    app.set_help_flag("-h,--help", "print this usage and exit");
    app.set_version_flag("--version", VARNOKE_VERSION, "print the program's version and exit");
    app.add_option("INPUT", options.input)->required();
    // Not marked required, because --list runs without it; the check for a missing OUTPUT comes
    // after the parse.
    CLI::Option* outputOption = app.add_option("OUTPUT", options.output);

    // The system's own help switch, where it has one, anywhere on the line.
    for (int i = 1; i < argc; ++i) {
        // Looked for before the parse, as CLI11 would take a word that starts with '/' for a path.
        // The options are all declared by now, so the help text is complete.
        if (IsSystemHelpSwitch(argv[i])) {
            line.command = Command::Help;
            line.text = app.help();
            return line;
        }
    }
    // CLI11 reports help and version by exceptions that derive from ParseError, so their handlers
    // must stand before the general one, or --help would come out as an error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        line.command = Command::Help;
        line.text = app.help();
        return line;
    } catch (const CLI::CallForVersion&) {
        line.command = Command::Version;
        line.text = std::string(kProgram) + " " + VARNOKE_VERSION + "\n";
        return line;
    } catch (const CLI::ParseError& error) {
        return Wrong(error.what());
    }

    // The column options in the order they were given: each occurrence
    // took one column.
    std::array<std::size_t, columns.size()> taken{};
    // parse_order has an entry for each occurrence, and `taken` counts the values used so far per
    // role. For "-x A -f B -x C" it gives X, Float, X, and the requests become X A, Float B, X C.
    for (const CLI::Option* given : app.parse_order()) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Entries of other options match no handle and are passed over. The bound keeps the
            // index within the values that CLI11 stored.
            if (given == columns[i].option && taken[i] < columns[i].columns.size()) {
                options.columns.push_back({columns[i].role, columns[i].columns[taken[i]++]});
            }
        }
    }
    // With "auto" the format is not chosen here: findFormat is set and options.format keeps its
    // defaults, apart from the two flags added below.
    if (separator && *separator == "auto") {
        options.findFormat = true;
    } else if (separator) {
        const std::optional<Separator> named = SeparatorNamed(*separator);
        if (!named) {
            return Wrong("--separator " + *separator +
                         ": give , ; | or TAB, or comma, semicolon, pipe or tab, or auto");
        }
        // Replaces the whole format, so it has to come before --empty-cells and --quotes are added
        // to it.
        options.format = FormatFor(*named);
    }
    if (badLines) {
        const std::optional<BadLines> named = BadLinesNamed(*badLines);
        if (!named) {
            return Wrong("--bad-lines " + *badLines + ": give stop or skip");
        }
        options.badLines = *named;
    }
    if (stringWidth && !ReadStringWidth(*stringWidth, options)) {
        return Wrong("--string-width " + *stringWidth + ": give fit or a width from 1 to " +
                     std::to_string(kMaxStringWidth));
    }
    // Joined with "or", so the flags can only switch these on: leaving out --quotes does not undo
    // what the separator brought.
    options.format.emptyCells = options.format.emptyCells || emptyCells;
    options.format.quotes = options.format.quotes || quotes;
    // With both flags given this picks Comma for the moment; the check further down then refuses
    // the line.
    options.decimal = decimalComma   ? DecimalChoice::Comma
                      : decimalPoint ? DecimalChoice::Point
                                     : DecimalChoice::ByTable;

    const bool hasOutput = outputOption->count() > 0;
    // Refuses the options that concern only a conversion. --encoding, --separator, --empty-cells,
    // --quotes and --quiet are not tested, so they may stand beside --list.
    if (list && (hasOutput || !options.columns.empty() || decimalComma || decimalPoint ||
                 options.crs || options.keepXY || options.overwrite || badLines || stringWidth)) {
        return Wrong("--list takes INPUT alone");
    }
    if (!list && !hasOutput) {
        return Wrong("OUTPUT is required");
    }
    if (decimalComma && decimalPoint) {
        return Wrong("--decimal-comma and --decimal-point exclude each other");
    }
    // Reached only when every check has passed, so a returned List or Convert comes with options
    // that fit together.
    line.command = list ? Command::List : Command::Convert;
    return line;
}

} // namespace varnoke::cli
