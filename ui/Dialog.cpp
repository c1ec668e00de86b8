/*
 * Binds control objects to a dialog's window and routes the window's notifications to member
 * functions. A CEdit, CListBox or CButton holds no state but its dialog and identifier, and passes
 * each call on to the DialogWindow, so it must be bound by DDX_Control before use. OnInitDialog
 * runs the first data exchange, where a derived dialog can do that binding. EndDialog records the
 * result before it tells the window to end.
 */
#include "Dialog.h"

#include <cassert>
#include <cmath>
#include <cstdint>

#include "DialogWindow.h"

namespace varnoke {

// The product is formed in 64 bits, so two large ints do not overflow before the division. A half
// rounds away from zero: 7 * 6 / 4 = 10.5 gives 11. The denominator must not be zero.
int MulDiv(int number, int numerator, int denominator) {
    const double exact = static_cast<double>(static_cast<std::int64_t>(number) * numerator) /
                         static_cast<double>(denominator);
    return static_cast<int>(std::lround(exact));
}

PixelRect MapDialogRect(int x, int y, int cx, int cy, DialogBaseUnits units) {
    return {MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(cx, units.cx, 4),
            MulDiv(cy, units.cy, 8)};
}

DialogWindow& CWnd::Window() const {
    assert(dialog_ != nullptr);
    return dialog_->Window();
}

std::string CEdit::GetText() const {
    return Window().GetText(GetDlgCtrlID());
}

void CEdit::SetText(const std::string& text) {
    Window().SetText(GetDlgCtrlID(), text);
}

void CEdit::ConfirmText() {
    Window().ConfirmText(GetDlgCtrlID());
}

int CListBox::GetCurSel() const {
    return Window().GetCurSel(GetDlgCtrlID());
}

void CListBox::ResetContent() {
    Window().ResetContent(GetDlgCtrlID());
}

void CListBox::AddString(const std::string& text) {
    Window().AddString(GetDlgCtrlID(), text);
}

bool CButton::GetCheck() const {
    return Window().GetCheck(GetDlgCtrlID());
}

void CButton::SetCheck(bool checked) {
    Window().SetCheck(GetDlgCtrlID(), checked);
}

// The template is kept by reference and must outlive the dialog. The back end receives *this while
// only the CDialog part is being built, so it cannot reach a derived class's overrides yet.
CDialog::CDialog(const DialogTemplate& dialogTemplate)
    : template_(dialogTemplate), window_(CreateDialogWindow(dialogTemplate, *this)) {}

CDialog::~CDialog() = default;

int CDialog::DoModal() {
    result_ = 0;
    return window_->RunModal();
}

bool CDialog::Create(bool visible) {
    result_ = 0;
    return window_->Open(visible);
}

bool CDialog::InitDialog() {
    return OnInitDialog();
}

void CDialog::OnCommand(int id, int code) {
    if (const Handler handler = HandlerOf(id, code)) {
        (this->*handler)();
    }
}

CDialog::Handler CDialog::HandlerOf(int id, int code) const {
    for (const MessageMapEntry& entry : GetMessageMap()) {
        if (entry.code == code && entry.id == id) {
            return entry.handler;
        }
    }
    if (code == win::kBnClicked && id == win::kIdOk) {
        return &CDialog::OnOK;
    }
    if (code == win::kBnClicked && id == win::kIdCancel) {
        return &CDialog::OnCancel;
    }
    return nullptr;
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

bool CDialog::UpdateData(bool /*saveAndValidate*/) {
    DoDataExchange();
    return true;
}

void CDialog::OnOK() {
    if (UpdateData(true)) {
        EndDialog(win::kIdOk);
    }
}

void CDialog::OnCancel() {
    EndDialog(win::kIdCancel);
}

void CDialog::EndDialog(int result) {
    result_ = result;
    window_->End(result);
}

void CDialog::DDX_Control(int id, CWnd& member) {
    // UpdateData repeats the exchange, on OK too, so a later call for a bound member must change
    // nothing.
    if (!member.IsBound()) {
        member.dialog_ = this;
        member.id_ = id;
    }
    assert(window_->HasControl(member.id_));
}

} // namespace varnoke
