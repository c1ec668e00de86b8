#include "VarnokeDlg.h"

#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>

#include "MainDialog.h"
#include "Prompts.h"
#include "resource.h"

namespace varnoke {
namespace {

const char* const kTxtFilter = "TXT Files (*.txt);;All Files (*.*)";
const char* const kShpFilter = "SHP Files (*.shp);;All Files (*.*)";

// The bytes the file system knows a path by.
std::string FileSystemPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString FromUtf8(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The busy cursor, for as long as the dialog works.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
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

CVarnokeDlg::CVarnokeDlg(QWidget* parent) : CDialog(kMainDialog, parent) {
    m_icon = LoadIconGroup(IDR_MAINFRAME);
}

bool CVarnokeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // One icon for the caption, the task bar and the window switcher.
    setWindowIcon(m_icon);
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

void CVarnokeDlg::ShowMessage(const QString& text) {
    Prompts::ShowMessage(this, text);
}

UserMessage CVarnokeDlg::Message() {
    return [this](const std::string& text) { ShowMessage(FromUtf8(text)); };
}

void CVarnokeDlg::OnBnClickedBrowseTxt() {
    const QString path =
        Prompts::ChooseFile({FileDialogRequest::Kind::Open, QString::fromLatin1(kTxtFilter), this});
    if (path.isEmpty()) {
        return;
    }
    m_editTxt->setText(path);
    TableInfo table;
    if (!LoadFieldsFromHeader(FileSystemPath(path), fields, Message(), &table)) {
        return;
    }
    // The names in the table's own character set, shown as text.
    ResetContent(m_listFields);
    for (const FieldInfo& field : fields) {
        AddString(m_listFields, FromUtf8(NameForDisplay(field.name, table)));
    }
}

void CVarnokeDlg::OnBnClickedBrowseShp() {
    const QString path =
        Prompts::ChooseFile({FileDialogRequest::Kind::Save, QString::fromLatin1(kShpFilter), this});
    if (path.isEmpty()) {
        return;
    }
    m_editShp->setText(path);
}

void CVarnokeDlg::OnLbnSelchangeFields() {
    const int selected = GetCurSel(m_listFields);
    if (selected == win::kLbErr) {
        return;
    }
    const FieldInfo& field = fields[static_cast<std::size_t>(selected)];
    SetCheck(m_chkExport, field.exported);
    SetCheck(m_chkX, field.isX);
    SetCheck(m_chkY, field.isY);
    SetCheck(m_radString, field.type == FieldKind::String);
    SetCheck(m_radInteger, field.type == FieldKind::Integer);
    SetCheck(m_radFloat, field.type == FieldKind::Float);
}

void CVarnokeDlg::OnBnClickedFieldOption() {
    const int selected = GetCurSel(m_listFields);
    if (selected == win::kLbErr) {
        return;
    }
    FieldInfo& field = fields[static_cast<std::size_t>(selected)];
    field.exported = GetCheck(m_chkExport);
    field.isX = GetCheck(m_chkX);
    field.isY = GetCheck(m_chkY);
    // A coordinate is always a number with decimals.
    if (field.isX || field.isY) {
        SetCheck(m_radFloat, true);
        SetCheck(m_radString, false);
        SetCheck(m_radInteger, false);
    }
    if (GetCheck(m_radString)) {
        field.type = FieldKind::String;
    }
    if (GetCheck(m_radInteger)) {
        field.type = FieldKind::Integer;
    }
    if (GetCheck(m_radFloat)) {
        field.type = FieldKind::Float;
    }
}

void CVarnokeDlg::OnBnClickedOk() {
    const std::string txtPath = FileSystemPath(m_editTxt->text());
    const std::string shpPath = FileSystemPath(m_editShp->text());
    RunResult result;
    {
        const BusyCursor busy;
        result = RunConversion(
            {.output = shpPath, .input = txtPath, .fields = fields, .options = {}}, Message());
    }
    switch (result.outcome) {
    case RunOutcome::Completed:
        break;
    case RunOutcome::Stopped:
        ShowMessage(FromUtf8(StoppedMessage(result.line)));
        return;
    case RunOutcome::Cancelled:
    case RunOutcome::Refused:
    case RunOutcome::Failed:
    case RunOutcome::Declined:
        return; // the run has told the user why; everything stays as it is
    }
    ShowMessage(QStringLiteral("Complete"));
    OnOK();
}

} // namespace varnoke
