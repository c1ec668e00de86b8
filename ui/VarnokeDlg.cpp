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

} // namespace

// The message map. "Close", Esc and the close box have no entry: the layer's
// OnCancel ends the dialog.
const CVarnokeDlg::MessageMapEntry CVarnokeDlg::kMessageMap[] = {
    MapEntry(win::kBnClicked, IDC_BTN_TXT, &CVarnokeDlg::OnBnClickedBrowseTxt),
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
    TableInfo table;
    if (!LoadFieldsFromHeader(FileSystemPath(path), fields, Message(), &table, TextOf(tableChoices),
                              FormatOf(tableChoices.cells))) {
        return;
    }
    // The names in the table's own character set, shown as text.
    m_listFields.ResetContent();
    for (const FieldInfo& field : fields) {
        m_listFields.AddString(NameForDisplay(field.name, table));
    }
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
    const std::string txtPath = FileSystemPath(m_editTxt.GetText());
    const std::string shpPath = FileSystemPath(m_editShp.GetText());
    RunResult result;
    {
        const WorkScope work(Window());
        RunOptions options;
        ApplyChoices(tableChoices, setChoices, options);
        options.progress = [this](const ConversionProgress&) { Window().KeepWindowAlive(); };
        // What the user can still mend (no X or Y column) is asked here,
        // from inside the run, after every check that comes before it.
        options.confirm = [this](const std::string& question) {
            return Prompts::Ask(this, question);
        };
        result = RunConversion(
            {.output = shpPath, .input = txtPath, .fields = fields, .options = options}, Message());
    }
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
        ShowMessage(text);
        ShowNotes(result);
        return;
    }
    case RunOutcome::Cancelled:
    case RunOutcome::Refused:
    case RunOutcome::Failed:
    case RunOutcome::Declined:
        return; // the run has told the user why, or the user said No
    }
}

void CVarnokeDlg::ShowNotes(const RunResult& result) {
    // The engine's notes (the character set that could not be told among
    // them), each a whole text, in one box.
    std::string text;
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
