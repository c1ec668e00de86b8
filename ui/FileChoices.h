// The choices the two file dialogs carry and what they make of a run: the
// Open dialog's (TXT File "...") say how the table is read, the Save
// dialog's (SHP File "...") the set's coordinate system. The dialog keeps
// them while the program runs and stores them nowhere: every start begins
// with "Found from the table" and no coordinate system.
#pragma once

#include <string>
#include <vector>

#include <varnoke/engine.h>

#include "Prompts.h"

namespace varnoke {

// The labels of the rows, as the file dialogs show them.
inline constexpr const char* kCellsLabel = "Cells";
inline constexpr const char* kCharsetLabel = "Character set";
inline constexpr const char* kDecimalLabel = "Decimal mark";
inline constexpr const char* kCrsLabel = "Coordinate system";
inline constexpr const char* kWidthsLabel = "Text columns";
// The first item of each list of the Open dialog, its default.
inline constexpr const char* kFoundFromTable = "Found from the table";

// How the lines divide into cells, as the "Cells" list offers it.
enum class CellsChoice {
    Found,     // as the table shows
    TabRuns,   // TAB; a run of TABs is one separator
    EveryTab,  // TAB; every TAB separates, so two in a row make an empty cell
    Comma,     // with empty cells and quotes, as a CSV file means
    Semicolon, // likewise
    Pipe,      // likewise
};

// The Open dialog's choices.
struct TableChoices {
    CellsChoice cells = CellsChoice::Found;
    // The character set by the engine's name ("CP1252"); empty: found from
    // the table.
    std::string charset;
    DecimalChoice decimal = DecimalChoice::ByTable;

    bool operator==(const TableChoices&) const = default;
};

// The Save dialog's choices.
struct SetChoices {
    // The coordinate system as the user wrote it, as varnoke-convert --crs
    // takes it; empty: none, and no .prj is written.
    std::string crs;
    // Its ESRI WKT, resolved when the Save dialog accepted it.
    std::string prj;
    // How wide the String columns are: the layout's 250 bytes, or each as
    // wide as its longest value (varnoke-convert --string-width fit).
    StringWidths widths = StringWidths::Fixed;
};

// The Open dialog's rows, showing `choices`; the choices its answer left.
std::vector<ChooserChoice> OpenDialogChoices(const TableChoices& choices);
TableChoices TableChoicesOf(const std::vector<ChooserChoice>& rows);

// The Save dialog's rows, showing `choices`.
std::vector<ChooserChoice> SaveDialogChoices(const SetChoices& choices);
// The Save dialog's check of its answer: the coordinate system resolved
// into `set` (empty: none), with the text columns' width; a text that names
// what is wrong when PROJ cannot resolve it, and `set` is then unchanged.
std::string CheckSetChoices(const std::vector<ChooserChoice>& rows, SetChoices& set);

// How the lines divide into cells under `cells`; "Found from the table"
// starts from the plain reading (cells between TABs, a run of TABs one
// separator), and FindsFormat then has the engine find the table's shape.
TableFormat FormatOf(CellsChoice cells);
bool FindsFormat(CellsChoice cells);

// How the run's notes name the choices that read a table otherwise: the
// file dialogs' rows.
ChoiceWords DialogWords();
// How the table's character set is told.
TextOptions TextOf(const TableChoices& choices);

// The run's options as the two dialogs' choices make them.
void ApplyChoices(const TableChoices& table, const SetChoices& set, RunOptions& options);

// What the dialog adds to the run's notes where the table left something
// untold, each naming the choice that reads it otherwise: a code page that
// could not be told ("Character set"), a header of one column of `fields`
// whose name holds another separator ("Cells").
std::vector<std::string> ChoiceNotes(const RunResult& result, const FieldList& fields);

// What the dialog adds to a stop's reason: two TABs in a row that counted as
// one, which "Cells: TAB, every TAB a cell" reads as an empty cell.
std::vector<std::string> StopHints(const RunResult& result);

} // namespace varnoke
