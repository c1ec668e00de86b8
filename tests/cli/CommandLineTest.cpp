// ParseCommandLine in process: what each command line asks for, as the
// options object the run is given.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"

namespace varnoke::cli {
namespace {

// The arguments leave out the program's name, which the test puts in front. The options are the
// whole expected result, so what a case does not set is expected at its default.
struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    Command command;
    ConvertOptions options;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// The output stays empty for --list, which takes INPUT alone.
ConvertOptions Paths(std::string input, std::string output = {}) {
    ConvertOptions options;
    options.input = std::move(input);
    options.output = std::move(output);
    return options;
}

// Each default stands for an option not given: no encoding or CRS named, the decimal sign left to
// the table, progress not silenced.
ConvertOptions With(ConvertOptions options, std::vector<ColumnRequest> columns,
                    std::optional<std::string> encoding = std::nullopt,
                    std::optional<std::string> crs = std::nullopt,
                    DecimalChoice decimal = DecimalChoice::ByTable, bool quiet = false) {
    options.columns = std::move(columns);
    options.encoding = std::move(encoding);
    options.crs = std::move(crs);
    options.decimal = decimal;
    options.quiet = quiet;
    return options;
}

// The table options of a conversion.
ConvertOptions Shaped(ConvertOptions options, TableFormat format, bool keepXY = false,
                      bool overwrite = false) {
    // The format's values are, in order, the separator, whether empty cells count and whether
    // quotes are read. For example, "--separator tab --quotes" gives {Tab, false, true}.
    options.format = format;
    options.keepXY = keepXY;
    options.overwrite = overwrite;
    return options;
}

// The String columns' widths of a conversion.
ConvertOptions Widths(ConvertOptions options, StringWidths widths,
                      int width = kDefaultStringWidth) {
    options.stringWidths = widths;
    // With fit no width is given, so the number is expected to stay at kDefaultStringWidth.
    options.stringWidth = width;
    return options;
}

// Column requests are kept as typed and in the order given: "4" stays text beside "EAST", and
// asking for X twice leaves two entries instead of an error. Comma, semicolon and pipe turn on
// both empty cells and quotes; tab turns on neither, so each has to be asked for. Paths that begin
// with a slash must not be taken for options.
const ParseCase kCases[] = {
    {"PathsAlone", {"in.txt", "out.shp"}, Command::Convert, Paths("in.txt", "out.shp")},
    {"ColumnsInTheOrderGiven",
     {"-f", "4", "-x", "EAST", "--skip=1", "-y", "3", "-iCOUNT", "--x", "2", "in.txt", "out"},
     Command::Convert,
     With(Paths("in.txt", "out"), {{ColumnRole::Float, "4"},
                                   {ColumnRole::X, "EAST"},
                                   {ColumnRole::Skip, "1"},
                                   {ColumnRole::Y, "3"},
                                   {ColumnRole::Integer, "COUNT"},
                                   {ColumnRole::X, "2"}})},
    {"EveryOtherChoice",
     {"--decimal-comma", "-e", "CP949", "--crs", "EPSG:5186", "-q", "in.txt", "out"},
     Command::Convert,
     With(Paths("in.txt", "out"), {}, "CP949", "EPSG:5186", DecimalChoice::Comma, true)},
    {"DecimalPoint",
     {"in.txt", "out", "--decimal-point"},
     Command::Convert,
     With(Paths("in.txt", "out"), {}, std::nullopt, std::nullopt, DecimalChoice::Point)},
    {"ListWithEncoding",
     {"-l", "--encoding", "UTF-16LE", "in.txt"},
     Command::List,
     With(Paths("in.txt"), {}, "UTF-16LE")},
    {"CommaBringsEmptyCellsAndQuotes",
     {"--separator", ",", "in.csv", "out"},
     Command::Convert,
     Shaped(Paths("in.csv", "out"), {Separator::Comma, true, true})},
    {"SeparatorByName",
     {"--separator=semicolon", "in.csv", "out"},
     Command::Convert,
     Shaped(Paths("in.csv", "out"), {Separator::Semicolon, true, true})},
    {"PipeByName",
     {"--separator", "pipe", "in", "out"},
     Command::Convert,
     Shaped(Paths("in", "out"), {Separator::Pipe, true, true})},
    {"TabByNameWithQuotes",
     {"--separator", "tab", "--quotes", "in.txt", "out"},
     Command::Convert,
     Shaped(Paths("in.txt", "out"), {Separator::Tab, false, true})},
    {"TabItselfWithEmptyCells",
     {"--separator", "\t", "--empty-cells", "in.txt", "out"},
     Command::Convert,
     Shaped(Paths("in.txt", "out"), {Separator::Tab, true, false})},
    {"KeepXYAndOverwrite",
     {"--keep-xy", "--overwrite", "in.txt", "out"},
     Command::Convert,
     Shaped(Paths("in.txt", "out"), {}, true, true)},
    {"PathsFromTheRoot",
     {"-x", "EAST", "/gis/in.txt", "/gis/out"},
     Command::Convert,
     With(Paths("/gis/in.txt", "/gis/out"), {{ColumnRole::X, "EAST"}})},
    {"StringWidthFit",
     {"--string-width", "fit", "in.txt", "out"},
     Command::Convert,
     Widths(Paths("in.txt", "out"), StringWidths::Fit)},
    {"StringWidthGiven",
     {"--string-width=254", "in.txt", "out"},
     Command::Convert,
     Widths(Paths("in.txt", "out"), StringWidths::Fixed, 254)},
    {"StringWidthOne",
     {"--string-width", "1", "in.txt", "out"},
     Command::Convert,
     Widths(Paths("in.txt", "out"), StringWidths::Fixed, 1)},
    {"ListByTheTablesRules",
     {"--list", "--separator", "|", "in.txt"},
     Command::List,
     Shaped(Paths("in.txt"), {Separator::Pipe, true, true})},
};

// Parsing needs no folder or process, so the parameter is the whole fixture.
class CommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineTest, Options) {
    const ParseCase& c = GetParam();
    // The pointers borrow the text of the case's strings, which outlive the call. Unlike the argv
    // of main, the vector has no null pointer at its end, so the count passed with it is the only
    // limit.
    std::vector<const char*> argv{"varnoke-convert"};
    for (const std::string& arg : c.args) {
        argv.push_back(arg.c_str());
    }

    const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());

    // The parser's text is added to the message because it says why a line was refused when a case
    // expected it to be accepted.
    EXPECT_EQ(line.command, c.command) << line.text;
    // An accepted command line carries no text.
    EXPECT_EQ(line.text, "");
    const ConvertOptions& got = line.options;
    // Compared field by field, so that a failure names the option that differs. A field is checked
    // only if it has a line here, so a new option needs one too.
    EXPECT_EQ(got.input, c.options.input);
    EXPECT_EQ(got.output, c.options.output);
    EXPECT_EQ(got.columns, c.options.columns);
    EXPECT_EQ(got.encoding, c.options.encoding);
    EXPECT_EQ(got.crs, c.options.crs);
    EXPECT_EQ(got.decimal, c.options.decimal);
    EXPECT_EQ(got.quiet, c.options.quiet);
    EXPECT_EQ(got.format, c.options.format);
    EXPECT_EQ(got.keepXY, c.options.keepXY);
    EXPECT_EQ(got.overwrite, c.options.overwrite);
    EXPECT_EQ(got.stringWidths, c.options.stringWidths);
    EXPECT_EQ(got.stringWidth, c.options.stringWidth);
}

// The widths 0 and 255 lie just outside the range whose ends, 1 and 254, are accepted in kCases.
// "+12" is refused although its value would fit, and "Fit" because the word is matched with its
// case. The --list lines show that options which only shape the output are refused there, while
// --separator and --encoding are accepted.
TEST(CommandLineRefusalTest, WrongTableOptions) {
    const std::pair<std::vector<const char*>, std::string> cases[] = {
        {{"varnoke-convert", "--separator", "tabs", "in", "out"},
         "--separator tabs: give , ; | or TAB, or comma, semicolon, pipe or tab, or auto"},
        {{"varnoke-convert", "--list", "--overwrite", "in"}, "--list takes INPUT alone"},
        {{"varnoke-convert", "--list", "--keep-xy", "in"}, "--list takes INPUT alone"},
        {{"varnoke-convert", "--list", "--string-width", "fit", "in"}, "--list takes INPUT alone"},
        {{"varnoke-convert", "--string-width", "0", "in", "out"},
         "--string-width 0: give fit or a width from 1 to 254"},
        {{"varnoke-convert", "--string-width", "255", "in", "out"},
         "--string-width 255: give fit or a width from 1 to 254"},
        {{"varnoke-convert", "--string-width", "+12", "in", "out"},
         "--string-width +12: give fit or a width from 1 to 254"},
        {{"varnoke-convert", "--string-width", "Fit", "in", "out"},
         "--string-width Fit: give fit or a width from 1 to 254"},
    };
    for (const auto& [argv, text] : cases) {
        const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.command, Command::Wrong) << text;
        // The bare reason, compared exactly. The program prints its name before it and the hint
        // about --help after it, as the tests that run the process expect, so a change of wording
        // here changes those tests too.
        EXPECT_EQ(line.text, text);
    }
}

// Each name ends up in a test name, so names may not repeat or contain spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Cli, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varnoke::cli
