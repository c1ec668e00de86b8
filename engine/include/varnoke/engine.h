// Varnoke conversion engine: reads a tab-separated text table of points and
// writes a point shapefile set (.shp, .shx, .dbf, .cpg) with a .LOG of the run.
//
// Names, values and paths are byte strings, passed through unchanged. The
// engine knows no user-interface toolkit: it talks to the user only through
// the UserMessage its caller hands in, and answers with results, never with
// exceptions.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnoke {

// The attribute type of a column. The values are the shapefile library's
// type codes (FTString, FTInteger, FTDouble) and are handed to it unchanged.
enum class FieldKind : std::int32_t { String = 0, Integer = 1, Float = 2 };

// One column of the input table.
struct FieldInfo {
    std::string name; // exactly as written in the header
    bool exported = true;
    bool isX = false;
    bool isY = false;
    FieldKind type = FieldKind::String;

    bool operator==(const FieldInfo&) const = default;
};

// The ordered column list: position i describes the i-th token of every line.
using FieldList = std::vector<FieldInfo>;

// What a run does with a column: nothing (not exported), its X or its Y,
// or a column of the attribute table.
enum class FieldRole { Skipped, X, Y, Attribute };

// The role of `field`. A column marked both X and Y is X.
constexpr FieldRole RoleOf(const FieldInfo& field) {
    if (!field.exported) {
        return FieldRole::Skipped;
    }
    if (field.isX) {
        return FieldRole::X;
    }
    return field.isY ? FieldRole::Y : FieldRole::Attribute;
}

constexpr bool IsAttribute(const FieldInfo& field) {
    return RoleOf(field) == FieldRole::Attribute;
}

// Shows the user one fixed message and returns when the user has seen it
// (the dialog: a modal box with an OK button; the command line: a line on
// standard error; tests: a recorded text). May be empty: then nothing shows.
using UserMessage = std::function<void(const std::string& text)>;

// The texts the engine shows, word for word. A run's "TXT file is not
// found.", "Shp file is already exist." and "Could not create SHP File." are
// followed by the file they are about on a line of its own (the input, the
// file that is in the way, the file that could not be made).
namespace msg {
inline constexpr const char* kHeaderNotFound = "TXT File is not found.";
inline constexpr const char* kNoAttributeField =
    "At least one field have to be specified for exporting.";
inline constexpr const char* kInputNotFound = "TXT file is not found.";
inline constexpr const char* kNoFileName = "SHP File has no file name.";
inline constexpr const char* kShpExists = "Shp file is already exist.";
inline constexpr const char* kInputIsOutput = "TXT file is the same as an output file.";
inline constexpr const char* kCannotCreateShp = "Could not create SHP File.";
inline constexpr const char* kCannotCreateDbf = "Could not create DBF File.";
inline constexpr const char* kCannotCreateLog = "Could not create LOG File.";
inline constexpr const char* kCannotCreatePrj = "Could not create PRJ File.";
inline constexpr const char* kCannotCreateField = "Could not create field.";
inline constexpr const char* kCannotWrite = "Could not write output files.";
inline constexpr const char* kCannotRead = "Could not read TXT file.";
inline constexpr const char* kCancelled = "Conversion cancelled.";
inline constexpr const char* kNoMemory = "Not enough memory to convert the table.";
inline constexpr const char* kNotText = "TXT file is not a text table.";
inline constexpr const char* kMixedCharsets = "TXT file mixes UTF-8 with another character set.";
inline constexpr const char* kNotInCharset =
    "TXT file has characters that are not in the given character set.";

// What RunOptions::confirm is asked when no column holds the X (or the Y)
// of the points.
inline constexpr const char* kNoXQuestion =
    "No column is marked X Coord: every point's X will be 0. Convert anyway?";
inline constexpr const char* kNoYQuestion =
    "No column is marked Y Coord: every point's Y will be 0. Convert anyway?";
// The note a run without RunOptions::confirm carries instead.
inline constexpr const char* kNoXNote = "No column is marked X Coord: every point's X is 0.";
inline constexpr const char* kNoYNote = "No column is marked Y Coord: every point's Y is 0.";

// The lines of a run's .LOG, word for word like the messages above: the
// misspelt "Erorr" stays, as the logs that programs read have always had it.
inline constexpr const char* kLogErrorLine = "Erorr Line: %s\n";
inline constexpr const char* kLogRecordCount = "Record Count: %ld\n";
} // namespace msg

// True when `outputPath` names a file: a path whose last component is empty
// once its extension is removed ("", "dir/", "dir/.shp") names none, and a
// run refuses it with msg::kNoFileName.
bool OutputNamesAFile(const std::string& outputPath);

// What the user is told after a data line stopped a run (RunOutcome::Stopped):
// "Conversion stopped at line N. See the LOG file.", N being that line.
std::string StoppedMessage(long line);

// Which file a table is, and as it was when it was opened.
struct TableIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const TableIdentity&) const = default;
};

// How the engine tells the character set of a table.
struct TextOptions {
    // The set as the user names it: any name the conversion library knows,
    // case-blind ("UTF-8", "UTF-16LE", "CP1252", "CP949", "MACINTOSH"). Empty:
    // found from the table itself.
    std::string encoding;
    // The user's language ("ko", "ja", "de"), which breaks a tie between two
    // legacy code pages that fit a table equally. Unset: the environment's
    // (LC_ALL, LC_CTYPE, LANG); empty: none.
    std::optional<std::string> language;
};

// What separates the cells of a line.
enum class Separator { Tab, Comma, Semicolon, Pipe };

// How the lines of a table divide into cells. The default reads a table as
// the program always has: cells between TABs, a run of TABs one separator,
// quotes part of the cell.
struct TableFormat {
    Separator separator = Separator::Tab;
    // Every separator separates: two in a row make an empty cell, one at
    // the start or the end of a line an empty first or last cell.
    bool emptyCells = false;
    // A cell that starts with `"` runs to the matching `"`, with `""` for a
    // quote inside; it may hold separators and line breaks, and the quotes
    // are not part of its value.
    bool quotes = false;

    bool operator==(const TableFormat&) const = default;
};

// The usual form of a table whose cells are separated by `separator`: a
// separator other than TAB brings empty cells and quotes with it (that is
// what a comma- or semicolon-separated file means).
constexpr TableFormat FormatFor(Separator separator) {
    return {separator, separator != Separator::Tab, separator != Separator::Tab};
}

// How a table's lines were found to divide into cells, where the reading is
// found from the table itself (see RunOptions::findFormat):
//
// - The plain reading (TAB, a run of TABs one separator, quotes part of the
//   cell; with the parts the caller fixes) wins where every line has the
//   header's number of cells, two or more.
// - Where it gives one column whose name holds `,`, `;` or `|`, the reading
//   of that separator (FormatFor) under which every line has the header's
//   number of cells, two or more, is taken.
// - Where a TAB table is not whole under the plain reading, the reading of
//   spreadsheets (every TAB a separator, quoted cells) is tried.
// - Where no reading is whole, another than the plain one is taken only
//   where it makes more lines whole than not, and more than the plain one.
struct FoundFormat {
    TableFormat format;
    // Cells that the reading keeps with the quotes a spreadsheet writes
    // around them (`"a ""b"" c"`): a reading with quotes would take them off.
    long quotedCells = 0;
    // The header's cells with no name under the reading, by position from
    // 0: each is named field_N, N its position from 1.
    std::vector<std::size_t> unnamed;

    bool operator==(const FoundFormat&) const = default;
};

// What a found reading is said in, one note for every front end: "The table
// was read as cells separated by semicolons, with quoted cells."
std::string FoundFormatNote(const FoundFormat& found);

// The cells' separator as the notes name it: "TABs", "commas", "semicolons",
// "pipes".
const char* SeparatorPlural(Separator separator);

// The name a header cell with no name takes: "field_3" for the third.
std::string UnnamedFieldName(std::size_t position);

// Something a front end offers the user in its own words (naming its own
// option or control): a reading that would read the table better.
enum class HintKind {
    // A line stopped with too few values where two TABs in a row counted as
    // one: the reading where every separator separates reads an empty cell.
    EmptyCells,
    // Cells kept the quotes spreadsheets write around them: the reading with
    // quoted cells takes them off.
    Quotes,
    // The header is one column whose name holds `separator`: the reading
    // found from the table, or that of `separator`, divides it.
    Separator,
};

struct Hint {
    HintKind kind = HintKind::EmptyCells;
    Separator separator = Separator::Tab; // HintKind::Separator
    bool operator==(const Hint&) const = default;
};

// True when `name` names a character set the engine can read.
bool IsKnownEncoding(const std::string& name);

// The character sets the engine reads where they are a fixed list (the
// Windows build: the sets it carries, one name each, "UTF-8, UTF-16LE, ...,
// CP1252, ..., MACINTOSH, KOI8-R, ISO-8859-1, ..."; their aliases and bare
// code-page numbers are read too), for a refusal that lists them. Empty
// where any name the system's converters know is read (the Linux build).
std::string EncodingNamesList();

// What a header load learnt of the table besides its column names.
struct TableInfo {
    TableIdentity identity;
    // The character set the names' bytes are in, by a name the engine reads
    // back ("UTF-8", "CP949"), for showing them (they are in UTF-8 where the
    // table is converted).
    std::string namesCharset = "UTF-8";
    // The reading the names were read by, where it was found from the table.
    std::optional<FoundFormat> found;
    // What the reading of the names suggests (HintKind::Separator).
    std::vector<Hint> hints;
};

// A column name of the table as UTF-8, for showing it: bytes that are not
// valid show as U+FFFD.
std::string NameForDisplay(const std::string& name, const TableInfo& table);

// Reads the column names from the first line of the text file at `path` into
// `fields`, every column an exported String, its cells read as `format`
// says, or, with `findFormat`, as the whole table shows (see FoundFormat;
// the parts `format` sets are fixed). False (after showing "TXT File is not
// found.") when the file cannot be opened; `fields` is then unchanged.
bool LoadFieldsFromHeader(const std::string& path, FieldList& fields, const UserMessage& message,
                          TableInfo* info = nullptr, const TextOptions& text = {},
                          const TableFormat& format = {}, bool findFormat = false);

// How far a run has come; see RunOptions::progress.
struct ConversionProgress {
    std::uint64_t bytesRead = 0;
    std::uint64_t totalBytes = 0; // the input's size when the run started
    long points = 0;
};
using ProgressCallback = std::function<void(const ConversionProgress&)>;

struct FileOps; // low-level file access, replaced by tests (see fileops.h)

// How the numeric columns (Integer, Float, X and Y) read a decimal mark.
enum class DecimalChoice {
    // As the table's values show, per table: where the numeric columns whose
    // values show a decimal mark (`12,5`, `1.234,56`; `12.5`, `1,234.5`) all
    // show the same one, every numeric column reads with it (`1,250` is 1.25
    // in a table of decimal commas). Where they disagree, each of them keeps
    // its own and the others read with the decimal point; where none shows
    // one, an Integer column reads `1.234` as 1234, the others read with the
    // decimal point. A column whose values show both reads each with the
    // mark it shows. The run's notes name every doubt.
    ByTable,
    Comma, // every numeric column with the decimal comma
    Point, // every numeric column with the decimal point
};

// How wide the String columns of a set's table are, in bytes.
enum class StringWidths {
    Fixed, // RunOptions::stringWidth each
    // Each the bytes of its longest value as stored (in the character set
    // the run stores, after its decision), at least 1 and at most
    // kMaxStringWidth: the run reads the table once more to measure them.
    Fit,
};
inline constexpr int kDefaultStringWidth = 250; // the dialog's layout
inline constexpr int kMaxStringWidth = 254;     // the most a column of the table holds

// The threads of a run (see RunTimings): the one that called RunConversion,
// which writes the attribute table; the parsers of the input; the writer of
// the points; and the thread that makes the files' write calls. Which of
// them a run has depends on the CPUs it may use.
enum class RunThread { TableWriter, Parser, PointWriter, Io };

// How one thread of a run spent it, in seconds.
struct ThreadTiming {
    RunThread thread = RunThread::TableWriter;
    double seconds = 0; // from its start to its end (the calling thread: the whole run)
    double cpu = 0;     // of those, on a processor
    double waited = 0;  // blocked until another thread had a batch or a buffer for it
    long waits = 0;
    double writing = 0; // in the system's write calls
};

// Measures a run's threads, for benchmarks; counting costs two clock reads
// a wait.
struct RunTimings {
    std::vector<ThreadTiming> threads; // the calling thread first
};

// What a run does with a data line that is not a whole point.
enum class BadLines {
    // The line stops the run (RunOutcome::Stopped).
    Stop,
    // The line is left out and the run goes on: a line whose number of
    // cells is not the header's, whose X or Y is empty or not a finite
    // number, and one whose X or Y is not a plain number (which Stop reads
    // as what it shows). A quoted cell that is never closed still stops the
    // run. Each line left out is written to the set's <base>.skipped.txt:
    // its number, TAB, the reason, TAB, its first line as read.
    Skip,
};

// How a front end names the choices that would read a table otherwise, in
// the notes that point to them: varnoke-convert names its options (the
// defaults), the dialog the choices of its file dialogs.
struct ChoiceWords {
    // Reads a column with the decimal comma.
    std::string decimalComma = "varnoke-convert --decimal-comma";
    // Reads every numeric column with one decimal mark.
    std::string oneDecimalMark = "varnoke-convert --decimal-comma or --decimal-point";
    // Makes each text column as wide as its longest value.
    std::string fittedWidths = "varnoke-convert --string-width fit";
};

struct RunOptions {
    // Called after each block of input has been converted, and once at the
    // end. Without it the run does no progress work at all.
    ProgressCallback progress;
    // File access for the input and the output files; null means the real
    // file system.
    const FileOps* fileOps = nullptr;
    // Set to true, from any thread or a signal handler, to stop the run: it
    // then removes the shapefile set it has begun, ends the log with "Record
    // Count: -1", shows "Conversion cancelled." and returns with the outcome Cancelled.
    const std::atomic<bool>* cancel = nullptr;
    // The table as a header load saw it: the run converts that file only,
    // and refuses with "Could not read TXT file." when the path now names
    // another file or the file has changed.
    const TableIdentity* expectedInput = nullptr;
    DecimalChoice decimal = DecimalChoice::ByTable;
    TextOptions text;
    // The text of the set's .prj (its coordinate system); none is written
    // when it is empty, and an old one is then left alone.
    std::string prj;
    // Filled with how the run's threads spent it, when set; without it the
    // run counts nothing.
    RunTimings* timings = nullptr;
    // How the lines divide into cells (the header's too).
    TableFormat format;
    // The lines' division into cells is found from the whole table, before
    // anything is named (see FoundFormat); `format`'s empty cells and quotes,
    // where set, are fixed.
    bool findFormat = false;
    // A reading found from the table that is the plain one (cells between
    // TABs, a run of TABs one separator, no cell quoted as spreadsheets
    // quote, every header cell named) is told in a note too; the dialog,
    // which always finds the reading, tells only one that differs.
    bool notePlainReading = true;
    BadLines badLines = BadLines::Stop;
    // An existing set of the same base is replaced, once the run has a set
    // to publish (completed or stopped); a run that does not leaves it as
    // it was.
    bool overwrite = false;
    // The X and Y columns are also stored as Float attributes under their
    // own names.
    bool keepXY = false;
    // The String columns' width; a value longer than its column is cut
    // (never inside a character) and counted in a note. With Fixed, a
    // stringWidth outside 1 to kMaxStringWidth is refused with "Could not
    // create field.".
    StringWidths stringWidths = StringWidths::Fixed;
    int stringWidth = kDefaultStringWidth;
    // Asked, after the names and the table's text are checked and before
    // anything is created, when no column holds the X (msg::kNoXQuestion)
    // or the Y (msg::kNoYQuestion) by RoleOf: false ends the run with
    // RunOutcome::Declined. Unset: the run goes on, and says so in a note.
    std::function<bool(const std::string& question)> confirm;
    // The words of the notes that name a choice.
    ChoiceWords words;
};

// How a run ended. What each leaves on disk is said at RunConversion.
enum class RunOutcome {
    Completed, // every data line was converted
    Stopped,   // a data line whose values did not match the header stopped it
    Cancelled, // RunOptions::cancel stopped it
    Refused,   // it did not begin: a wrong field list, input or output
    Failed,    // writing or reading failed, or memory ran out
    Declined,  // RunOptions::confirm answered false: nothing was created or shown
};

// A numeric column whose values show both decimal marks. Each value whose
// mark can only be a decimal mark is read with it; the run's notes name the
// column.
struct MixedMarkColumn {
    std::size_t field = 0;   // its position in the field list
    long firstCommaLine = 0; // the first line whose value shows the decimal comma
    long firstPointLine = 0; // and the first that shows the decimal point

    bool operator==(const MixedMarkColumn&) const = default;
};

// The character set the run found the table in, and what the set says of it.
struct CharsetReport {
    // "UTF-8", "UTF-16LE", "CP949", "CP1252", "MACINTOSH", ...; empty when the
    // table's legacy code page could not be told.
    std::string name;
    // The .cpg written: "UTF-8" or a Windows code page's number; empty when
    // none was written.
    std::string cpg;
    // The table was converted to UTF-8 as it was read.
    bool converted = false;
    // Without a .cpg: the likeliest code pages ("CP1252", "CP949").
    std::vector<std::string> likely;
};

struct RunResult {
    RunOutcome outcome = RunOutcome::Refused;
    // Stopped: the line that stopped the run, 1-based (the header is line
    // 1). Refused because of the table's characters: the first line that
    // shows it. 0 otherwise.
    long line = 0;
    // Points written; -1 when the run did not complete.
    long recordCount = 0;
    // The .LOG file's path, once the names are known.
    std::string logPath;
    // Columns whose values show both decimal marks (DecimalChoice::ByTable
    // only).
    std::vector<MixedMarkColumn> mixedColumns;
    // Completed and Stopped: the table's character set.
    CharsetReport charset;
    // What the user should know of a run that completed or stopped, each a
    // whole UTF-8 text to be said once after the run (cells it quotes are
    // decoded from the table's character set).
    std::vector<std::string> notes;
    // Refused with msg::kShpExists: the file whose name the set would take.
    std::string existingFile;
    // Stopped: why the line stopped the run, to be shown after
    // StoppedMessage: "Line 2 has 4 values where the header has 5.".
    std::string stopReason;
    // BadLines::Skip: the lines left out (their note is among `notes`), and
    // the file that lists them.
    long skippedLines = 0;
    std::string skippedPath;
    // Completed and Stopped, with RunOptions::findFormat: the reading found
    // (its note is among `notes`).
    std::optional<FoundFormat> found;
    // Completed and Stopped: readings that would read the table better, for
    // the front end to offer in its own words (HintKind::EmptyCells follows
    // `stopReason`).
    std::vector<Hint> hints;
};

// What a run converts, and where to.
struct RunRequest {
    std::string output; // the shapefile path; the set's names come from its base
    std::string input;  // the text table
    FieldList fields;   // the table's columns and their roles
    RunOptions options;
};

// Converts the text table `request.input` into the shapefile set named after
// `request.output`, with the columns and roles of `request.fields`. A run
// that is refused, fails or is cancelled has shown exactly one message; one
// that completes or stops has shown none.
RunResult RunConversion(const RunRequest& request, const UserMessage& message);

} // namespace varnoke
