#include "Win32Dialog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include <commctrl.h>
#include <windowsx.h>

#include "Wide.h"

namespace varnoke {
namespace {

// The system's dialog font, for a template whose face is not installed.
constexpr wchar_t kShellDialogFace[] = L"MS Shell Dlg";

// Faces that are the template's under another name.
struct FaceAlias {
    const wchar_t* face;
    const wchar_t* alias;
};
// Listed in both directions, since a system may report the face under either name and DialogFace
// compares only with the `face` column.
constexpr FaceAlias kFaceAliases[] = {
    {L"굴림", L"Gulim"},
    {L"Gulim", L"굴림"},
};

// The predefined window classes of the controls, as a template names them.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kListBoxClass = 0x0083;

// Empty until SetFaceProbe fills it; FaceInstalled takes an empty function as the sign to ask the
// system. Being a local static, it exists before its first use, whatever the order in which files
// are initialized.
std::function<bool(const std::wstring&)>& FaceProbe() {
    static std::function<bool(const std::wstring&)> probe;
    return probe;
}

// Called by EnumFontFamiliesExW for a matching font; `found` carries the address of
// FaceInstalled's bool, which stays false when nothing matches.
int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0; // one is enough
}

// A DLGTEMPLATEEX as it is written: 16-bit words, items on 32-bit bounds.
class TemplateWriter {
public:
    void Word(std::uint16_t value) { bytes_.push_back(value); }
    // Low word first, so that the copy in Take gives the same 32-bit value on a little-endian
    // machine: 0x12345678 is stored as 0x5678, 0x1234.
    void Dword(std::uint32_t value) {
        Word(static_cast<std::uint16_t>(value & 0xFFFF));
        Word(static_cast<std::uint16_t>(value >> 16));
    }
    // Goes through int16_t so that a negative coordinate keeps its two's complement form: -1 is
    // written as 0xFFFF.
    void Short(int value) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); }
    // The terminating zero is written for an empty text too, and that single zero word is how the
    // template says "no text".
    void Text(std::wstring_view text) {
        for (const wchar_t c : text) {
            Word(static_cast<std::uint16_t>(c));
        }
        Word(0);
    }
    // The unit here is a word, so an odd count means the next item would start in the middle of a
    // 32-bit unit. With 3 words written, one zero is added and the item starts at word 4.
    void AlignToDword() {
        if (bytes_.size() % 2 != 0) {
            Word(0);
        }
    }
    // The result is in 32-bit units because the dialog manager needs the template aligned to them.
    // Padding first makes the count even, so the halving loses nothing: 5 words become 6, then 3
    // units.
    std::vector<std::uint32_t> Take() {
        AlignToDword();
        std::vector<std::uint32_t> words(bytes_.size() / 2);
        std::memcpy(words.data(), bytes_.data(), bytes_.size() * sizeof(std::uint16_t));
        return words;
    }

private:
    // Counts 16-bit words, not bytes; AlignToDword and Take depend on that.
    std::vector<std::uint16_t> bytes_;
};

struct ControlClass {
    WORD atom;
    DWORD style;
};

// Check boxes, radio buttons and group boxes are all of the button class and differ only in the
// style bits given here. BuildDialogTemplate ORs these with the control's own style, so the
// template should not bring a second button type of its own: the two would merge into another
// value.
ControlClass ClassOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton:
        return {kButtonClass, BS_PUSHBUTTON};
    case ControlKind::GroupBox:
        return {kButtonClass, BS_GROUPBOX};
    case ControlKind::StaticText:
        return {kStaticClass, SS_LEFT};
    case ControlKind::Edit:
        return {kEditClass, ES_LEFT};
    case ControlKind::ListBox:
        return {kListBoxClass, 0};
    case ControlKind::AutoCheckBox:
        return {kButtonClass, BS_AUTOCHECKBOX};
    case ControlKind::AutoRadioButton:
        return {kButtonClass, BS_AUTORADIOBUTTON};
    }
    // Reached only by a value outside the enumeration, which is then made as a plain label.
    return {kStaticClass, SS_LEFT};
}

HCURSOR WaitCursor() {
    return LoadCursorW(nullptr, IDC_WAIT);
}

std::string& RegistryKeySlot() {
    static std::string key;
    return key;
}

} // namespace

bool FaceInstalled(const std::wstring& face) {
    if (const auto& probe = FaceProbe()) {
        return probe(face);
    }
    LOGFONTW font{};
    font.lfCharSet = DEFAULT_CHARSET;
    // LF_FACESIZE counts the terminating zero, so 31 characters is the longest name that fits. The
    // zeroed LOGFONTW supplies the terminator that copy does not write.
    if (face.size() >= LF_FACESIZE) {
        return false;
    }
    face.copy(font.lfFaceName, face.size());
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &font, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

void SetFaceProbe(std::function<bool(const std::wstring&)> probe) {
    FaceProbe() = std::move(probe);
}

// Tries the template's own name first, then its alias. If the template says "굴림" and only "Gulim"
// is installed, the result is "Gulim"; with neither, it is the shell dialog face.
std::wstring DialogFace(const DialogTemplate& dialogTemplate,
                        const std::function<bool(const std::wstring&)>& installed) {
    const std::wstring face = win32::Widen(dialogTemplate.fontFace);
    if (installed(face)) {
        return face;
    }
    for (const FaceAlias& alias : kFaceAliases) {
        if (face == alias.face && installed(alias.alias)) {
            return alias.alias;
        }
    }
    return kShellDialogFace;
}

std::vector<std::uint32_t> BuildDialogTemplate(const DialogTemplate& dialogTemplate,
                                               const std::wstring& face, bool visible) {
    TemplateWriter out;
    DWORD style = dialogTemplate.style;
    // Visibility is only ever taken away: `visible` set to true does not add WS_VISIBLE to a
    // template that lacks it.
    if (!visible) {
        style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    // The order and width of these fields are the format itself; the dialog manager reads them by
    // position, so one field added, dropped or resized shifts everything after it.
    out.Word(1);      // dlgVer
    out.Word(0xFFFF); // signature: DLGTEMPLATEEX
    out.Dword(0);     // helpID
    out.Dword(dialogTemplate.exStyle);
    out.Dword(style);
    out.Word(static_cast<std::uint16_t>(dialogTemplate.controls.size()));
    out.Short(dialogTemplate.x);
    out.Short(dialogTemplate.y);
    out.Short(dialogTemplate.cx);
    out.Short(dialogTemplate.cy);
    out.Word(0); // no menu
    out.Word(0); // the dialog class
    out.Text(win32::Widen(dialogTemplate.caption));
    // The dialog manager expects the font fields only when DS_SETFONT is set; written without it,
    // they would be read as the start of the first control.
    if (style & DS_SETFONT) {
        out.Word(static_cast<std::uint16_t>(dialogTemplate.pointSize));
        out.Word(static_cast<std::uint16_t>(dialogTemplate.weight));
        // One word holds two byte fields, italic in the low byte and the character set in the high
        // one: DEFAULT_CHARSET is 1, which gives 0x0100.
        out.Word(static_cast<std::uint16_t>(DEFAULT_CHARSET << 8)); // not italic; charset
        out.Text(face);
    }
    for (const ControlTemplate& control : dialogTemplate.controls) {
        const ControlClass cls = ClassOf(control.kind);
        out.AlignToDword();
        out.Dword(0); // helpID
        out.Dword(0); // exStyle
        out.Dword(WS_CHILD | WS_VISIBLE | cls.style | control.style);
        out.Short(control.x);
        out.Short(control.y);
        out.Short(control.cx);
        out.Short(control.cy);
        out.Dword(static_cast<std::uint32_t>(control.id));
        // 0xFFFF announces that a predefined class atom follows instead of a class name.
        out.Word(0xFFFF);
        out.Word(cls.atom);
        out.Text(win32::Widen(control.text));
        out.Word(0); // no creation data
    }
    return out.Take();
}

// Makes no window yet. The template and the owner are kept by reference and must outlive this
// object. A probe set afterwards does not change the face already chosen.
Win32Dialog::Win32Dialog(const DialogTemplate& dialogTemplate, CDialog& owner)
    : template_(dialogTemplate), owner_(owner),
      face_(DialogFace(dialogTemplate,
                       [](const std::wstring& face) { return FaceInstalled(face); })) {}

Win32Dialog::~Win32Dialog() {
    // A modal window belongs to DialogBoxIndirectParamW, which destroys it itself. The icons are
    // freed after the window, which may still be using them until then.
    if (hwnd_ != nullptr && !modal_) {
        DestroyWindow(hwnd_);
    }
    if (bigIcon_ != nullptr) {
        DestroyIcon(bigIcon_);
    }
    if (smallIcon_ != nullptr) {
        DestroyIcon(smallIcon_);
    }
}

int Win32Dialog::RunModal() {
    const std::vector<std::uint32_t> data = BuildDialogTemplate(template_, face_, true);
    // Set before the call, since End may be called from inside it, even during WM_INITDIALOG, and
    // must then choose EndDialog.
    modal_ = true;
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(data.data()), nullptr,
        &Win32Dialog::DialogProc, reinterpret_cast<LPARAM>(this));
    // The window is gone once the call returns, so the handle is cleared before anything can use
    // it. The result is the value given to End, or -1 if the dialog could not be made.
    hwnd_ = nullptr;
    modal_ = false;
    return static_cast<int>(result);
}

bool Win32Dialog::Open(bool visible) {
    // End only hides a modeless window, so opening it again shows the same one with its contents
    // kept, and InitDialog does not run a second time.
    if (hwnd_ != nullptr) {
        ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
        return true;
    }
    const std::vector<std::uint32_t> data = BuildDialogTemplate(template_, face_, visible);
    return CreateDialogIndirectParamW(
               GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(data.data()), nullptr,
               &Win32Dialog::DialogProc, reinterpret_cast<LPARAM>(this)) != nullptr;
}

void Win32Dialog::End(int result) {
    if (hwnd_ == nullptr) {
        return;
    }
    if (modal_) {
        ::EndDialog(hwnd_, result);
    } else {
        ShowWindow(hwnd_, SW_HIDE);
    }
}

INT_PTR CALLBACK Win32Dialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // `this` arrives only with WM_INITDIALOG. Earlier messages, such as WM_SETFONT, find a null
    // DWLP_USER and are left to the dialog manager. hwnd_ is set before HandleMessage runs because
    // FitTexts and the owner's InitDialog already need it.
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Win32Dialog*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return self != nullptr ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR Win32Dialog::HandleMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_INITDIALOG:
        FitTexts();
        CenterOnScreen();
        // TRUE: the dialog manager puts the focus on the first tab stop.
        return owner_.InitDialog() ? TRUE : FALSE;
    case WM_COMMAND:
        // The control's identifier, as the template gives it (IDC_STATIC
        // is -1), and its notification code.
        owner_.OnCommand(static_cast<short>(LOWORD(wParam)), HIWORD(wParam));
        return TRUE;
    case WM_SETCURSOR:
        if (working_) {
            SetCursor(WaitCursor());
            SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// A dialog without a parent opens in the middle of the work area of the
// screen it is on (the whole screen less the task bar), as the Qt one does.
void Win32Dialog::CenterOnScreen() {
    RECT window;
    GetWindowRect(hwnd_, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        return;
    }
    const RECT& work = monitor.rcWork;
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    // Where the dialog is larger than the work area, its caption stays on it.
    const LONG x = std::max(work.left, work.left + (work.right - work.left - width) / 2);
    const LONG y = std::max(work.top, work.top + (work.bottom - work.top - height) / 2);
    SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A label, check box or radio button whose text is wider in the dialog's
// font than the template made it (in a stand-in font) is widened to its
// text, as far as the free room on its right goes: no text is clipped where
// the layout has room for it.
void Win32Dialog::FitTexts() {
    struct Placed {
        const ControlTemplate* control;
        HWND hwnd;
        RECT rect;
    };
    // Pairs windows with templates by position: the dialog manager creates the controls in
    // template order, and GW_HWNDNEXT walks them in that order. Rectangles are turned into client
    // coordinates to be comparable with `client`.
    std::vector<Placed> placed;
    for (HWND child = GetWindow(hwnd_, GW_CHILD);
         child != nullptr && placed.size() < template_.controls.size();
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect;
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&rect), 2);
        placed.push_back({&template_.controls[placed.size()], child, rect});
    }
    RECT client;
    GetClientRect(hwnd_, &client);
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
    for (const Placed& item : placed) {
        const ControlKind kind = item.control->kind;
        int mark = 0;
        if (kind == ControlKind::AutoCheckBox || kind == ControlKind::AutoRadioButton) {
            // The text starts after the box or circle, so its width is added, taken from the
            // system's check mark size.
            mark = GetSystemMetrics(SM_CXMENUCHECK);
        } else if (kind != ControlKind::StaticText) {
            continue;
        }
        const std::wstring text = win32::Widen(item.control->text);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        const LONG needed = extent.cx + mark;
        if (needed <= item.rect.right - item.rect.left) {
            continue;
        }
        // Starts at the dialog's right edge and shrinks to the nearest obstacle in the same row. A
        // label from 10 to 60 that needs 80 with a neighbour at 75 gets room up to 74, so its
        // width goes from 50 to 64.
        LONG room = client.right;
        for (const Placed& other : placed) {
            // Controls wholly above or below cannot be run into and do not count.
            if (&other == &item || other.rect.top >= item.rect.bottom ||
                other.rect.bottom <= item.rect.top) {
                continue;
            }
            if (other.control->kind == ControlKind::GroupBox) {
                // A group box surrounds the control instead of standing beside it, so what limits
                // the text is its right edge, not its left.
                if (other.rect.left < item.rect.left && other.rect.right > item.rect.left) {
                    room = std::min(room, other.rect.right - 2); // inside its frame
                }
            } else if (other.rect.left >= item.rect.right) {
                room = std::min(room, other.rect.left - 1);
            }
        }
        const LONG width = std::min(needed, room - item.rect.left);
        // Controls only grow; where there is no free room, the template's width stays.
        if (width > item.rect.right - item.rect.left) {
            SetWindowPos(item.hwnd, nullptr, 0, 0, width, item.rect.bottom - item.rect.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
}

HWND Win32Dialog::Item(int id) const {
    return hwnd_ != nullptr ? ::GetDlgItem(hwnd_, id) : nullptr;
}

DialogBaseUnits Win32Dialog::BaseUnits() const {
    // MapDialogRect scales x by a quarter and y by an eighth of the base units, so a 4 × 8
    // rectangle comes back as the units themselves.
    RECT rect{0, 0, 4, 8};
    if (hwnd_ == nullptr || !::MapDialogRect(hwnd_, &rect)) {
        return {};
    }
    return {rect.right, rect.bottom};
}

bool Win32Dialog::HasControl(int id) const {
    return Item(id) != nullptr;
}

std::string Win32Dialog::GetText(int id) const {
    HWND item = Item(id);
    const int length = GetWindowTextLengthW(item);
    // One more than the length, for the terminator GetWindowTextW writes. The reported length may
    // exceed the real one, so the string is then cut to what was copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(item, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied));
    return win32::Narrow(text);
}

// A single-line edit box answers a new text with EN_CHANGE, which reaches owner_.OnCommand before
// this call returns.
void Win32Dialog::SetText(int id, const std::string& text) {
    SetWindowTextW(Item(id), win32::Widen(text).c_str());
}

void Win32Dialog::ConfirmText(int id) {
    SetWindowSubclass(Item(id), &Win32Dialog::ConfirmingEditProc, static_cast<UINT_PTR>(id),
                      reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK Win32Dialog::ConfirmingEditProc(HWND edit, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR id, DWORD_PTR self) {
    // Enter and Tab without Ctrl or Alt: the dialog manager asks the box
    // whether it wants them, and hands them to it when it does.
    const auto confirmKey = [](WPARAM key) {
        return (key == VK_RETURN || key == VK_TAB) && GetKeyState(VK_CONTROL) >= 0 &&
               GetKeyState(VK_MENU) >= 0;
    };
    switch (message) {
    case WM_GETDLGCODE: {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        LRESULT code = DefSubclassProc(edit, message, wParam, lParam);
        if (msg != nullptr && msg->message == WM_KEYDOWN && confirmKey(msg->wParam)) {
            code |= DLGC_WANTMESSAGE;
        }
        return code;
    }
    case WM_KEYDOWN:
        if (confirmKey(wParam)) {
            auto* dialog = reinterpret_cast<Win32Dialog*>(self);
            const HWND hwnd = dialog->hwnd_;
            dialog->owner_.OnCommand(static_cast<int>(id), kEnConfirm);
            // Tab moves the focus on, as the dialog manager would have.
            if (wParam == VK_TAB && IsWindow(hwnd) && GetFocus() == edit) {
                SendMessageW(hwnd, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
            }
            return 0;
        }
        break;
    case WM_CHAR:
        // The characters of the keys taken above: a one-line box has no
        // place for them.
        if (wParam == L'\r' || wParam == L'\n' || wParam == L'\t') {
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(edit, &Win32Dialog::ConfirmingEditProc, id);
        break;
    default:
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

int Win32Dialog::GetCurSel(int id) const {
    const LRESULT selected = SendMessageW(Item(id), LB_GETCURSEL, 0, 0);
    return selected == LB_ERR ? win::kLbErr : static_cast<int>(selected);
}

void Win32Dialog::ResetContent(int id) {
    SendMessageW(Item(id), LB_RESETCONTENT, 0, 0);
}

void Win32Dialog::AddString(int id, const std::string& text) {
    const std::wstring wide = win32::Widen(text);
    SendMessageW(Item(id), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

bool Win32Dialog::GetCheck(int id) const {
    return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Sets this one button only: the others of a radio group keep their state, and no click is
// reported to the owner.
void Win32Dialog::SetCheck(int id, bool checked) {
    SendMessageW(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32Dialog::SetIcon(int id) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto load = [instance, id](int metricX, int metricY) {
        return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON,
                                             GetSystemMetrics(metricX), GetSystemMetrics(metricY),
                                             LR_DEFAULTCOLOR));
    };
    // Loaded once and owned by this object until the destructor; later calls send the same handles
    // again.
    if (bigIcon_ == nullptr) {
        bigIcon_ = load(SM_CXICON, SM_CYICON);
    }
    if (smallIcon_ == nullptr) {
        smallIcon_ = load(SM_CXSMICON, SM_CYSMICON);
    }
    if (bigIcon_ != nullptr) {
        SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    }
    if (smallIcon_ != nullptr) {
        SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
    }
}

void Win32Dialog::BeginWork() {
    working_ = true;
    // Read before the window is disabled, as disabling it can take the focus away from the
    // control.
    focusBeforeWork_ = GetFocus();
    // The whole dialog takes no input, as a dialog with a modal window over
    // it takes none; its controls keep their look.
    if (hwnd_ != nullptr) {
        EnableWindow(hwnd_, FALSE);
    }
    SetCursor(WaitCursor());
    lastAlive_ = GetTickCount64();
}

void Win32Dialog::KeepWindowAlive() {
    // A window whose thread has not looked at its messages for 5 seconds is
    // marked "Not responding". Paint messages only: input and commands wait
    // for the work to end, so nothing happens out of its order.
    const ULONGLONG now = GetTickCount64();
    // Keeps frequent calls cheap: with lastAlive_ at 1000, a call at 1099 returns at once and one
    // at 1100 paints.
    if (now - lastAlive_ < 100) {
        return;
    }
    lastAlive_ = now;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
        DispatchMessageW(&msg);
    }
    SetCursor(WaitCursor());
}

void Win32Dialog::EndWork() {
    // What the user pressed or clicked on the disabled dialog is dropped,
    // as a disabled window drops it.
    MSG msg;
    // Emptied while the dialog is still disabled; the filter on hwnd_ takes in its child controls
    // as well.
    while (PeekMessageW(&msg, hwnd_, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, hwnd_, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    working_ = false;
    if (hwnd_ != nullptr) {
        EnableWindow(hwnd_, TRUE);
        // The focus goes back only to a control of this dialog, and only after enabling, since a
        // disabled window cannot take it.
        if (focusBeforeWork_ != nullptr && IsChild(hwnd_, focusBeforeWork_)) {
            SetFocus(focusBeforeWork_);
        }
    }
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

// The unchecked cast holds because CreateDialogWindow makes nothing but Win32Dialog here.
Win32Dialog& Win32WindowOf(const CDialog& dialog) {
    return static_cast<Win32Dialog&>(dialog.Window());
}

std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialogTemplate,
                                                 CDialog& dialog) {
    return std::make_unique<Win32Dialog>(dialogTemplate, dialog);
}

std::string FileSystemPath(const std::string& shown) {
    // The engine takes UTF-8 paths on Windows and opens them with the
    // wide-character API.
    return shown;
}

void SetRegistryKey(const std::string& key) {
    RegistryKeySlot() = key;
}

const std::string& RegistryKey() {
    return RegistryKeySlot();
}

} // namespace varnoke
