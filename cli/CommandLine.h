// The command line of varnoke-convert, parsed into what it asks for: the
// options of a conversion, with every choice an enum, and the usage.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <varnoke/engine.h>

#include "Columns.h"

namespace varnoke::cli {

// What a command line asks varnoke-convert to do.
enum class Command {
    Convert, // convert INPUT into the set named after OUTPUT
    List,    // --list: print INPUT's columns
    Help,    // --help: print the usage
    Version, // --version: print the program's version
    Wrong,   // the command line is wrong
};

// The options of a conversion, and of --list (input and encoding).
struct ConvertOptions {
    std::string input;
    std::string output;
    // The column options (--x, --y, --integer, --float, --skip), in the
    // order the command line gives them.
    std::vector<ColumnRequest> columns;
    std::optional<std::string> encoding; // --encoding, as given
    std::optional<std::string> crs;      // --crs, as given
    DecimalChoice decimal = DecimalChoice::ByTable;
    // How the lines divide into cells: --separator, --empty-cells, --quotes.
    TableFormat format;
    // --separator auto: the rest of the format is found from the table.
    bool findFormat = false;
    BadLines badLines = BadLines::Stop; // --bad-lines
    // --string-width: fit, or a width in bytes.
    StringWidths stringWidths = StringWidths::Fixed;
    int stringWidth = kDefaultStringWidth;
    bool keepXY = false;    // --keep-xy
    bool overwrite = false; // --overwrite
    bool quiet = false;     // no progress display
};

struct CommandLine {
    Command command = Command::Wrong;
    ConvertOptions options; // Convert and List
    // Help: the usage; Version: the program's name and version, each to be
    // printed as it is. Wrong: what is wrong, in a few words for the user
    // ("OUTPUT is required").
    std::string text;
};

// Parses the arguments of main(). Nothing is read or checked beyond the
// command line itself: whether the columns, the character set and the CRS
// exist is for the run to find out.
CommandLine ParseCommandLine(int argc, const char* const* argv);

} // namespace varnoke::cli
