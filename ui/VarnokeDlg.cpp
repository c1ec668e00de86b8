#include "VarnokeDlg.h"

#include <string>

#include "DialogWindow.h"
#include "MainDialog.h"
#include "Prompts.h"
#include "resource.h"

namespace varnoke {
namespace {

// The dialog at work, for as long as the object lives.
class WorkScope {
public:
    explicit WorkScope(DialogWindow& window) : window_(window) { window_.BeginWork(); }
    ~WorkScope() { window_.EndWork(); }
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

private:
    DialogWindow& window_;
};

// What OK says when the TXT File box names another table than the one whose
// fields the list shows: it loads that one and converts nothing.
const char* const kLoadedInstead =
    "The fields of the table in the TXT File box are loaded now; nothing was converted. "
    "Set their options and press OK again.";
// What a completed or stopped run that wrote no point adds to its notes.
const char* const kEmptySet = "The table holds no points: the set is empty.";

// Asked after a stop: whether to convert again, replacing the set just
// written, with the lines that are not whole points left out.
const char* const kSkipQuestion = "Convert again, leaving out the lines that are not whole points?";

// Asked after "Shp file is already exist.": whether the set `existing`
// belongs to is to be replaced.
std::string ReplaceQuestion(const std::string& existing) {
    return "Replace the existing set?\n" + existing;
}

// Said when the replacing run is refused in its turn: a table without its
// .shp is a set that another conversion is naming, which is not replaced.
std::string NotReplaced(const std::string& existing) {
    return existing +
           " exists without its .shp: another conversion may be writing this set, so it was not "
           "replaced.";
}

} // namespace

// The message map. "Close", Esc and the close box have no entry: the layer's
// OnCancel ends the dialog.
const CVarnokeDlg::MessageMapEntry CVarnokeDlg::kMessageMap[] = {
    MapEntry(win::kBnClicked, IDC_BTN_TXT, &CVarnokeDlg::OnBnClickedBrowseTxt),
    MapEntry(kEnConfirm, IDC_EDIT_TXT, &CVarnokeDlg::OnEnConfirmTxt),
    MapEntry(win::kBnClicked, IDC_BTN_SHP, &CVarnokeDlg::OnBnClickedBrowseShp),
    MapEntry(win::kLbnSelChange, IDC_LIST_FIELDS, &CVarnokeDlg::OnLbnSelchangeFields),
    MapEntry(win::kBnClicked, IDC_CHK_EXPORT, &CVarnokeDlg::OnBnClickedFieldOption),
    MapEntry(win::kBnClicked, IDC_CHK_X, &CVarnokeDlg::OnBnClickedFieldOption),
    MapEntry(win::kBnClicked, IDC_CHK_Y, &CVarnokeDlg::OnBnClickedFieldOption),
    MapEntry(win::kBnClicked, IDC_RAD_STRING, &CVarnokeDlg::OnBnClickedFieldOption),
    MapEntry(win::kBnClicked, IDC_RAD_INTEGER, &CVarnokeDlg::OnBnClickedFieldOption),
    MapEntry(win::kBnClicked, IDC_RAD_FLOAT, &CVarnokeDlg::OnBnClickedFieldOption),
    MapEntry(win::kBnClicked, win::kIdOk, &CVarnokeDlg::OnBnClickedOk),
};

std::span<const CDialog::MessageMapEntry> CVarnokeDlg::GetMessageMap() const {
    return kMessageMap;
}

CVarnokeDlg::CVarnokeDlg() : CDialog(kMainDialog) {}

bool CVarnokeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // One icon for the caption, the task bar and the window switcher.
    Window().SetIcon(IDR_MAINFRAME);
    // A path typed into the TXT File box loads as a chosen one does, on
    // Enter (which then does not press OK) or as Tab leaves the box.
    m_editTxt.ConfirmText();
    return true;
}

void CVarnokeDlg::DoDataExchange() {
    DDX_Control(IDC_EDIT_SHP, m_editShp);
    DDX_Control(IDC_EDIT_TXT, m_editTxt);
    DDX_Control(IDC_LIST_FIELDS, m_listFields);
    DDX_Control(IDC_CHK_EXPORT, m_chkExport);
    DDX_Control(IDC_CHK_X, m_chkX);
    DDX_Control(IDC_CHK_Y, m_chkY);
    DDX_Control(IDC_RAD_STRING, m_radString);
    DDX_Control(IDC_RAD_INTEGER, m_radInteger);
    DDX_Control(IDC_RAD_FLOAT, m_radFloat);
}

void CVarnokeDlg::ShowMessage(const std::string& text) {
    Prompts::ShowMessage(this, text);
}

UserMessage CVarnokeDlg::Message() {
    return [this](const std::string& text) { ShowMessage(text); };
}

void CVarnokeDlg::OnBnClickedBrowseTxt() {
    const FileDialogAnswer answer =
        Prompts::ChooseFile({&kTxtChooser, this, OpenDialogChoices(tableChoices), {}});
    const std::string& path = answer.path;
    if (path.empty()) {
        return;
    }
    tableChoices = TableChoicesOf(answer.choices);
    m_editTxt.SetText(path);
    LoadTable(path);
}

void CVarnokeDlg::OnEnConfirmTxt() {
    // The table shown is loaded once; an empty box is no table to load.
    const std::string path = m_editTxt.GetText();
    if (!path.empty() && path != loadedTxt) {
        LoadTable(path);
    }
}

bool CVarnokeDlg::LoadTable(const std::string& path) {
    TableInfo table;
    if (!LoadFieldsFromHeader(FileSystemPath(path), fields, Message(), &table, TextOf(tableChoices),
                              FormatOf(tableChoices.cells), FindsFormat(tableChoices.cells))) {
        return false;
    }
    loadedTxt = path;
    // The names in the table's own character set, shown as text.
    m_listFields.ResetContent();
    for (const FieldInfo& field : fields) {
        m_listFields.AddString(NameForDisplay(field.name, table));
    }
    return true;
}

void CVarnokeDlg::OnBnClickedBrowseShp() {
    // The coordinate system is resolved before the chooser closes: a name
    // PROJ does not know is told there, and the chooser stays open.
    SetChoices checked = setChoices;
    const FileDialogAnswer answer =
        Prompts::ChooseFile({&kShpChooser, this, SaveDialogChoices(setChoices),
                             [&checked](const FileDialogAnswer& given) {
                                 return CheckSetChoices(given.choices, checked);
                             }});
    if (answer.path.empty()) {
        return;
    }
    setChoices = checked;
    m_editShp.SetText(answer.path);
}

void CVarnokeDlg::OnLbnSelchangeFields() {
    const int selected = m_listFields.GetCurSel();
    if (selected == win::kLbErr) {
        return;
    }
    const FieldInfo& field = fields[static_cast<std::size_t>(selected)];
    m_chkExport.SetCheck(field.exported);
    m_chkX.SetCheck(field.isX);
    m_chkY.SetCheck(field.isY);
    m_radString.SetCheck(field.type == FieldKind::String);
    m_radInteger.SetCheck(field.type == FieldKind::Integer);
    m_radFloat.SetCheck(field.type == FieldKind::Float);
}

void CVarnokeDlg::OnBnClickedFieldOption() {
    const int selected = m_listFields.GetCurSel();
    if (selected == win::kLbErr) {
        return;
    }
    FieldInfo& field = fields[static_cast<std::size_t>(selected)];
    field.exported = m_chkExport.GetCheck();
    field.isX = m_chkX.GetCheck();
    field.isY = m_chkY.GetCheck();
    // A coordinate is always a number with decimals.
    if (field.isX || field.isY) {
        m_radFloat.SetCheck(true);
        m_radString.SetCheck(false);
        m_radInteger.SetCheck(false);
    }
    if (m_radString.GetCheck()) {
        field.type = FieldKind::String;
    }
    if (m_radInteger.GetCheck()) {
        field.type = FieldKind::Integer;
    }
    if (m_radFloat.GetCheck()) {
        field.type = FieldKind::Float;
    }
}

void CVarnokeDlg::OnBnClickedOk() {
    // Fields of another table than the box names would convert it wrongly.
    const std::string typed = m_editTxt.GetText();
    if (!typed.empty() && typed != loadedTxt) {
        if (LoadTable(typed)) {
            ShowMessage(kLoadedInstead);
        }
        return;
    }
    RunResult result = Convert(false);
    // The refusal has named the file in the way; the user may have the set
    // replaced, the old one kept until the new one is whole.
    if (result.outcome == RunOutcome::Refused && !result.existingFile.empty() &&
        Prompts::Ask(this, ReplaceQuestion(result.existingFile))) {
        result = Convert(true);
        if (result.outcome == RunOutcome::Refused && !result.existingFile.empty()) {
            ShowMessage(NotReplaced(result.existingFile));
        }
    }
    Conclude(result, true);
}

void CVarnokeDlg::Conclude(const RunResult& result, bool offerSkip) {
    switch (result.outcome) {
    case RunOutcome::Completed:
        ShowMessage("Complete");
        ShowNotes(result);
        OnOK();
        return;
    case RunOutcome::Stopped: {
        std::string text = StoppedMessage(result.line);
        if (!result.stopReason.empty()) {
            text += "\n" + result.stopReason;
        }
        for (const std::string& hint : StopHints(result)) {
            text += "\n" + hint;
        }
        ShowMessage(text);
        ShowNotes(result);
        // The set just written is the dialog's own: replaced without asking.
        if (offerSkip && Prompts::Ask(this, kSkipQuestion)) {
            Conclude(Convert(true, BadLines::Skip), false);
        }
        return;
    }
    case RunOutcome::Cancelled:
    case RunOutcome::Refused:
    case RunOutcome::Failed:
    case RunOutcome::Declined:
        return; // the run has told the user why, or the user said No
    }
}

RunResult CVarnokeDlg::Convert(bool overwrite, BadLines badLines) {
    const std::string txtPath = FileSystemPath(m_editTxt.GetText());
    const std::string shpPath = FileSystemPath(m_editShp.GetText());
    const WorkScope work(Window());
    pointsWritten = 0;
    RunOptions options;
    ApplyChoices(tableChoices, setChoices, options);
    options.progress = [this](const ConversionProgress& progress) {
        pointsWritten = progress.points;
        Window().KeepWindowAlive();
    };
    // What the user can still mend (no X or Y column) is asked here, from
    // inside the run, after every check that comes before it.
    options.confirm = [this](const std::string& question) { return Prompts::Ask(this, question); };
    options.overwrite = overwrite;
    options.badLines = badLines;
    return RunConversion(
        {.output = shpPath, .input = txtPath, .fields = fields, .options = options}, Message());
}

void CVarnokeDlg::ShowNotes(const RunResult& result) {
    // That the set holds no point, then the engine's notes (the character
    // set that could not be told among them), each a whole text, in one box.
    const long points =
        result.outcome == RunOutcome::Completed ? result.recordCount : pointsWritten;
    std::string text = points == 0 ? kEmptySet : "";
    for (const std::string& note : result.notes) {
        text += (text.empty() ? "" : "\n\n") + note;
    }
    for (const std::string& note : ChoiceNotes(result, fields)) {
        text += (text.empty() ? "" : "\n\n") + note;
    }
    if (!text.empty()) {
        ShowMessage(text);
    }
}

} // namespace varnoke
