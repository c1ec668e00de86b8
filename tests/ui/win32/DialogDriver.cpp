// The driver's Windows side: the system's own messages to the dialog's
// controls, the dialog open and shown (Wine's null graphics driver shows it
// nowhere), and its queue handled through the dialog manager.
#include "DialogDriver.h"

#include <windows.h>

#include "Win32Driver.h"
#include "resource.h"

namespace varnoke::test {
namespace {

// The handle is looked up on every call rather than kept in the fixture, so the helpers below work
// on the window the dialog has at that moment.
HWND HandleOf(const DialogFixture& fixture) {
    return Win32WindowOf(*fixture.dialog).Handle();
}

HWND ListOf(const DialogFixture& fixture) {
    return ItemOf(*fixture.dialog, IDC_LIST_FIELDS);
}

} // namespace

// Comparing handles is enough: the system's predefined cursors are shared, so loading one again
// gives the same handle.
bool BusyCursorShows() {
    return GetCursor() == LoadCursorW(nullptr, IDC_WAIT);
}

DialogFixture::DialogFixture() : dialog(std::make_unique<CVarnokeDlg>()) {
    // An invalid folder short-circuits the creation; ok is then false and the rest of the
    // constructor is skipped.
    ok = dir.Valid() && dialog->Create(true);
    if (ok) {
        SetForegroundWindow(HandleOf(*this));
        PumpMessages(*dialog);
    }
}

DialogFixture::~DialogFixture() = default;

std::string DialogFixture::Folder() const {
    return dir.Dir();
}

bool DialogFixture::Open() const {
    // Result() stays 0 until the dialog ends with OK or Cancel, so both an ended dialog and a
    // hidden one count as not open.
    return dialog->Result() == 0 && IsWindowVisible(HandleOf(*this));
}

void DialogFixture::Click(int id) const {
    ClickButton(*dialog, id);
}

void DialogFixture::ClickRow(int row) const {
    SelectRow(*dialog, IDC_LIST_FIELDS, row);
}

// Replaces the whole text: everything is selected, Delete clears it, then each UTF-16 unit comes
// as a character message. The characters are posted, not sent, because a sent one would overtake
// the Delete waiting in the queue. An empty text just clears the control.
void DialogFixture::Type(int id, const std::string& text) const {
    HWND edit = ItemOf(*dialog, id);
    Focus(id);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    PostMessageW(edit, WM_KEYDOWN, VK_DELETE, 1);
    for (const wchar_t c : win32::Widen(text)) {
        PostMessageW(edit, WM_CHAR, c, 1);
    }
    PumpMessages(*dialog);
}

void DialogFixture::CloseBox() const {
    SendMessageW(HandleOf(*this), WM_SYSCOMMAND, SC_CLOSE, 0);
    PumpMessages(*dialog);
}

void DialogFixture::Press(Key key) const {
    switch (key) {
    case Key::Return:
    case Key::KeypadEnter: // the same key to the dialog manager
        PressKey(*dialog, VK_RETURN);
        break;
    case Key::Escape:
        PressKey(*dialog, VK_ESCAPE);
        break;
    case Key::Tab:
        PressKey(*dialog, VK_TAB);
        break;
    case Key::ShiftTab: {
        // Shift held down as the thread's key state shows it, which posted
        // keys do not change.
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        const BYTE shift = keys[VK_SHIFT];
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        PressKey(*dialog, VK_TAB);
        keys[VK_SHIFT] = shift;
        SetKeyboardState(keys);
        break;
    }
    case Key::Down:
        PressKey(*dialog, VK_DOWN);
        break;
    case Key::F1:
        PressKey(*dialog, VK_F1);
        break;
    }
}

void DialogFixture::Focus(int id) const {
    // Through the dialog manager, as Tab or a click moves it: a push button
    // that takes the focus becomes the one Enter presses.
    SendMessageW(HandleOf(*this), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ItemOf(*dialog, id)),
                 TRUE);
    // The TRUE above marks the first parameter as a window handle; with FALSE it would be read as
    // a direction, next or previous.
    PumpMessages(*dialog);
}

int DialogFixture::FocusId() const {
    HWND focus = GetFocus();
    // The dialog is not its own child, so focus on the dialog window itself also gives 0.
    if (focus == nullptr || !IsChild(HandleOf(*this), focus)) {
        return 0;
    }
    // Brings a 16-bit id back to its sign: 65535 becomes -1.
    return static_cast<short>(GetDlgCtrlID(focus));
}

std::vector<std::string> DialogFixture::Rows() const {
    HWND list = ListOf(*this);
    std::vector<std::string> rows;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // One place more than the length, for the null LB_GETTEXT writes; "EAST" needs 5 and is
        // cut back to 4 below.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        rows.push_back(win32::Narrow(text));
    }
    return rows;
}

int DialogFixture::SelectedRow() const {
    const LRESULT selected = SendMessageW(ListOf(*this), LB_GETCURSEL, 0, 0);
    return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

// The caret can stand on a row that is not selected, so this may differ from SelectedRow().
int DialogFixture::CaretRow() const {
    return static_cast<int>(SendMessageW(ListOf(*this), LB_GETCARETINDEX, 0, 0));
}

} // namespace varnoke::test
