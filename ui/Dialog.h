// A dialog built from a dialog template, with the Windows dialog's manners:
// controls placed in dialog units of the dialog's font, tab order and groups
// from the template, control notifications routed through a message map,
// Enter as the OK command (but in an edit box that confirms its text) and Esc, "Close" and the
// close box as the Cancel command.
//
// This is the layer's shared side: control identifiers, UTF-8 texts and the
// message map. The window and its controls are a back end's (DialogWindow.h:
// ui/qt on Linux, ui/win32 on Windows), chosen when the program is built.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "DialogTemplate.h"
#include "WindowSystem.h"

namespace varnoke {

class DialogWindow;

// Dialog base units of a font: the average width of the letters A to Z and
// a to z, rounded, and the font's height.
struct DialogBaseUnits {
    int cx = 0;
    int cy = 0;
};

// A rectangle in pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

// number * numerator / denominator, rounded to the nearest integer.
int MulDiv(int number, int numerator, int denominator);

// A rectangle in dialog units as pixels: x and widths by cx / 4, y and
// heights by cy / 8, each value on its own.
PixelRect MapDialogRect(int x, int y, int cx, int cy, DialogBaseUnits units);

class CDialog;

// The layer's own notification, which no system control sends: an edit box
// made to confirm its text (CEdit::ConfirmText) sends it on Enter, and as
// Tab or Shift+Tab leaves it.
inline constexpr int kEnConfirm = 0x7F00;

// A control of a dialog, named by its identifier; bound by DDX_Control.
class CWnd {
public:
    int GetDlgCtrlID() const { return id_; }
    bool IsBound() const { return dialog_ != nullptr; }

protected:
    DialogWindow& Window() const;

private:
    friend class CDialog;
    CDialog* dialog_ = nullptr;
    int id_ = 0;
};

class CEdit : public CWnd {
public:
    // WM_GETTEXT and WM_SETTEXT, in UTF-8. (GetWindowText would be a macro where
    // windows.h is included.)
    std::string GetText() const;
    void SetText(const std::string& text);
    // From now on Enter in the box, and Tab or Shift+Tab out of it, send
    // kEnConfirm to the dialog. Enter there no longer sends the default
    // command; Tab still moves the focus on, after the notification.
    void ConfirmText();
};

class CListBox : public CWnd {
public:
    // LB_GETCURSEL: the selected item, win::kLbErr when none is selected.
    // The list's caret does not count: a list may show its first item as
    // current, unselected, when it takes the focus.
    int GetCurSel() const;
    // LB_RESETCONTENT and LB_ADDSTRING: the list's own changes, which are
    // no selection made by the user and send no notification.
    void ResetContent();
    void AddString(const std::string& text);
};

class CButton : public CWnd {
public:
    // BM_GETCHECK and BM_SETCHECK; no button sends a notification when it
    // is set. Windows leaves the rest of a radio button's group alone when
    // one of its buttons is set; Wine clears the rest of the group when an
    // automatic radio button is checked. Whoever sets a group's state sets
    // every one of its buttons, which reads the same on both.
    bool GetCheck() const;
    void SetCheck(bool checked);
};

class CDialog {
public:
    explicit CDialog(const DialogTemplate& dialogTemplate);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog modally; win::kIdOk or win::kIdCancel, as it was ended.
    int DoModal();
    // Opens the dialog without waiting for it to end (tests and tools),
    // shown or hidden; false when the window could not be made.
    bool Create(bool visible = true);
    // How the dialog was ended; 0 while it has not been.
    int Result() const { return result_; }

    const DialogTemplate& Template() const { return template_; }
    // The window and its controls, as the back end makes them.
    DialogWindow& Window() const { return *window_; }

    // The back end's calls. Before the dialog first shows: the message map
    // takes effect, OnInitDialog runs, and true leaves the focus to the
    // first tab stop. Each notification of a control then reaches the
    // handler of the first entry of the message map that names it; win::kIdOk
    // and win::kIdCancel without an entry go to OnOK and OnCancel.
    bool InitDialog();
    void OnCommand(int id, int code);

protected:
    using Handler = void (CDialog::*)();
    // A message map's entry: notification `code` from control `id` goes to
    // `handler`.
    struct MessageMapEntry {
        int code;
        int id;
        Handler handler;
    };
    // An entry whose handler is a member of the derived dialog.
    template <class Dialog>
    static constexpr MessageMapEntry MapEntry(int code, int id, void (Dialog::*handler)()) {
        static_assert(std::is_base_of_v<CDialog, Dialog>);
        return {code, id, static_cast<Handler>(handler)};
    }
    // The dialog's message map.
    virtual std::span<const MessageMapEntry> GetMessageMap() const { return {}; }

    // Binds the controls; true leaves the focus to the first tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange() {}
    bool UpdateData(bool saveAndValidate = true);

    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);

    // Binds `member` to the control `id` at the first exchange; a bound
    // member stays bound.
    void DDX_Control(int id, CWnd& member);

private:
    // The handler of `code` from `id`: the message map's, else the default
    // command's, else null.
    Handler HandlerOf(int id, int code) const;

    const DialogTemplate& template_;
    std::unique_ptr<DialogWindow> window_;
    int result_ = 0;
};

} // namespace varnoke
