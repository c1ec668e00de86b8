// Tells the end-to-end test where the windows of the running program are and
// what they show, as Windows has them. Every wait polls ten times a second
// and ends after SECONDS (20 unless given); the probe answers 1 when what it
// waits for did not come in time.
//
//   ui_window_probe CAPTION [SECONDS]
//     waits for a shown top-level window with the caption and prints its
//     client area's origin on the screen, and the main dialog's base units
//     (MapDialogRect of a 4 x 8 rectangle, in a dialog of the same template
//     and font made here) and the height of its list's rows: X Y BX BY ROW
//   ui_window_probe --control CAPTION LABEL [SECONDS]
//     waits for the control after the static text LABEL (or "LABEL:") in
//     the window with the caption: the combo box or edit box that a file
//     dialog's added choice shows beside its label; or for the control whose
//     identifier is #N (decimal, or 0x hexadecimal). Then waits until the
//     window is laid out (the control's rectangle and the window's the same
//     for half a second) and prints the control's rectangle on the screen
//     and its class: X Y WIDTH HEIGHT CLASS
//   ui_window_probe --text CAPTION LABEL [SECONDS]
//     prints that control's text: a list's chosen item, an edit box's text
//   ui_window_probe --list CAPTION LABEL ITEM [SECONDS]
//     of that combo box or list box: the index of the chosen item and of
//     ITEM (-1 where there is none), and 1 while its items are dropped down,
//     else 0: CHOSEN WANTED DROPPED
//   ui_window_probe --message CAPTION [SECONDS]
//     waits for a shown message box with the caption and prints its handle
//     on the first line, then its text
//   ui_window_probe --gone HANDLE [SECONDS]
//     waits until the window HANDLE (as --message prints it) is shown no more
//   ui_window_probe --tree CAPTION
//     the windows inside the window with the caption, one a line: depth,
//     class, identifier, rectangle on the screen and text (for a failure's
//     message)
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include <windows.h>

#include "Dialog.h"
#include "MainDialog.h"
#include "Wide.h"
#include "Win32Dialog.h"
#include "resource.h"

namespace {

constexpr DWORD kPoll = 100;         // ms between two looks
constexpr int kStableLooks = 5;      // the same rectangles this many looks in a row
constexpr int kMessageText = 0xFFFF; // a message box's text

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

bool IsClass(HWND hwnd, const wchar_t* name) {
    return _wcsicmp(ClassOf(hwnd).c_str(), name) == 0;
}

// The window's text; asked by message, as GetWindowText reads only a
// caption from another process's window, not an edit box's text.
std::wstring TextOf(HWND hwnd) {
    const LRESULT length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

void Print(const std::wstring& text) {
    const std::string utf8 = varnoke::win32::Narrow(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

// The shown top-level window with the caption and class (any when null).
HWND Shown(const wchar_t* caption, const wchar_t* kind = nullptr) {
    HWND hwnd = FindWindowW(kind, caption);
    return hwnd != nullptr && IsWindowVisible(hwnd) ? hwnd : nullptr;
}

// Looks for the control after a label, in the order the window's
// descendants are enumerated (the order they were made in): the first combo
// box or edit box after a static text that reads the label.
struct AfterLabel {
    std::wstring label;
    bool seen = false;
    HWND found = nullptr;
};

BOOL CALLBACK LookAfterLabel(HWND hwnd, LPARAM data) {
    auto& look = *reinterpret_cast<AfterLabel*>(data);
    if (IsClass(hwnd, L"Static")) {
        const std::wstring text = TextOf(hwnd);
        look.seen = look.seen || text == look.label || text == look.label + L":";
    } else if (look.seen && (IsClass(hwnd, L"ComboBox") || IsClass(hwnd, L"Edit"))) {
        look.found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The control LABEL names inside `window`, or null.
HWND ControlOf(HWND window, const std::wstring& label) {
    if (!label.empty() && label[0] == L'#') {
        const int id = static_cast<int>(std::wcstol(label.c_str() + 1, nullptr, 0));
        return GetDlgItem(window, id);
    }
    AfterLabel look{label};
    EnumChildWindows(window, LookAfterLabel, reinterpret_cast<LPARAM>(&look));
    return look.found;
}

// Polls `find` until it gives a window, for at most `seconds`.
template <class Find> HWND WaitFor(int seconds, Find find) {
    for (int i = 0; i <= seconds * 10; ++i) {
        if (HWND hwnd = find(); hwnd != nullptr) {
            return hwnd;
        }
        Sleep(kPoll);
    }
    return nullptr;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The shown control LABEL names in the window CAPTION, once both have kept
// their place for kStableLooks looks; null when that did not come in time.
HWND LaidOutControl(const wchar_t* caption, const std::wstring& label, int seconds) {
    RECT lastWindow{};
    RECT lastControl{};
    int same = 0;
    HWND control = nullptr;
    for (int i = 0; i <= seconds * 10; ++i) {
        HWND window = Shown(caption);
        control = window != nullptr ? ControlOf(window, label) : nullptr;
        if (control != nullptr && IsWindowVisible(control)) {
            RECT w{};
            RECT c{};
            GetWindowRect(window, &w);
            GetWindowRect(control, &c);
            same = same > 0 && SameRect(w, lastWindow) && SameRect(c, lastControl) ? same + 1 : 1;
            lastWindow = w;
            lastControl = c;
            if (same >= kStableLooks) {
                std::fprintf(stderr, "laid out after %d ms\n", i * static_cast<int>(kPoll));
                return control;
            }
        } else {
            same = 0;
        }
        Sleep(kPoll);
    }
    return nullptr;
}

// A list's chosen item, or an edit box's text.
std::wstring ControlText(HWND control) {
    if (IsClass(control, L"ComboBox") &&
        (GetWindowLongW(control, GWL_STYLE) & 3) == CBS_DROPDOWNLIST) {
        const LRESULT item = SendMessageW(control, CB_GETCURSEL, 0, 0);
        if (item == CB_ERR) {
            return {};
        }
        const LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, item, 0);
        if (length == CB_ERR) {
            return {};
        }
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(control, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        return text;
    }
    return TextOf(control);
}

void PrintTree(HWND parent, int depth) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        wchar_t line[160];
        std::swprintf(line, 160, L"%d %ls #%d %ld %ld %ld %ld%ls ", depth, ClassOf(child).c_str(),
                      GetDlgCtrlID(child), r.left, r.top, r.right - r.left, r.bottom - r.top,
                      IsWindowVisible(child) ? L"" : L" hidden");
        Print(line + ControlText(child));
        PrintTree(child, depth + 1);
    }
}

int Seconds(int argc, wchar_t* argv[], int at) {
    return argc > at ? _wtoi(argv[at]) : 20;
}

int Usage() {
    std::fprintf(stderr, "usage: ui_window_probe CAPTION [SECONDS]\n"
                         "       ui_window_probe --control|--text CAPTION LABEL [SECONDS]\n"
                         "       ui_window_probe --list CAPTION LABEL ITEM [SECONDS]\n"
                         "       ui_window_probe --message CAPTION [SECONDS]\n"
                         "       ui_window_probe --gone HANDLE [SECONDS]\n"
                         "       ui_window_probe --tree CAPTION\n");
    return 2;
}

int MainWindow(const wchar_t* caption, int seconds) {
    HWND found = WaitFor(seconds, [caption] { return Shown(caption); });
    if (found == nullptr) {
        return 1;
    }
    POINT origin{0, 0};
    ClientToScreen(found, &origin);
    varnoke::CDialog layout(varnoke::kMainDialog);
    layout.Create(false);
    const varnoke::DialogBaseUnits units = varnoke::Win32WindowOf(layout).BaseUnits();
    HWND list = GetDlgItem(found, varnoke::IDC_LIST_FIELDS);
    const LRESULT row = list != nullptr ? SendMessageW(list, LB_GETITEMHEIGHT, 0, 0) : 0;
    std::printf("%ld %ld %d %d %ld\n", origin.x, origin.y, units.cx, units.cy,
                static_cast<long>(row));
    return 0;
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 2) {
        return Usage();
    }
    const std::wstring command = argv[1];
    if (command == L"--control") {
        if (argc < 4 || argc > 5) {
            return Usage();
        }
        HWND control = LaidOutControl(argv[2], argv[3], Seconds(argc, argv, 4));
        if (control == nullptr) {
            return 1;
        }
        RECT r{};
        GetWindowRect(control, &r);
        wchar_t line[160];
        std::swprintf(line, 160, L"%ld %ld %ld %ld %ls", r.left, r.top, r.right - r.left,
                      r.bottom - r.top, ClassOf(control).c_str());
        Print(line);
        return 0;
    }
    if (command == L"--text" || command == L"--list") {
        const int at = command == L"--list" ? 5 : 4;
        if (argc < at || argc > at + 1) {
            return Usage();
        }
        const wchar_t* caption = argv[2];
        const std::wstring label = argv[3];
        HWND control = WaitFor(Seconds(argc, argv, at), [caption, &label] {
            HWND window = Shown(caption);
            return window != nullptr ? ControlOf(window, label) : nullptr;
        });
        if (control == nullptr) {
            return 1;
        }
        if (command == L"--text") {
            Print(ControlText(control));
            return 0;
        }
        // A combo box's list, or a list box.
        const bool combo = IsClass(control, L"ComboBox");
        const LRESULT chosen = SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
        const LRESULT wanted =
            SendMessageW(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                         static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(argv[4]));
        const LRESULT dropped = combo ? SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0) : 0;
        std::printf("%ld %ld %d\n", static_cast<long>(chosen), static_cast<long>(wanted),
                    dropped != 0 ? 1 : 0);
        return 0;
    }
    if (command == L"--message") {
        if (argc < 3 || argc > 4) {
            return Usage();
        }
        const wchar_t* caption = argv[2];
        HWND box = WaitFor(Seconds(argc, argv, 3), [caption] {
            HWND hwnd = Shown(caption, L"#32770");
            return hwnd != nullptr && GetDlgItem(hwnd, kMessageText) != nullptr ? hwnd : nullptr;
        });
        if (box == nullptr) {
            return 1;
        }
        std::printf("%#llx\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(box)));
        Print(TextOf(GetDlgItem(box, kMessageText)));
        return 0;
    }
    if (command == L"--gone") {
        if (argc < 3 || argc > 4) {
            return Usage();
        }
        HWND window =
            reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(argv[2], nullptr, 0)));
        const int seconds = Seconds(argc, argv, 3);
        for (int i = 0; i <= seconds * 10; ++i) {
            if (!IsWindow(window) || !IsWindowVisible(window)) {
                return 0;
            }
            Sleep(kPoll);
        }
        return 1;
    }
    if (command == L"--tree") {
        if (argc != 3) {
            return Usage();
        }
        HWND window = Shown(argv[2]);
        if (window == nullptr) {
            return 1;
        }
        PrintTree(window, 0);
        return 0;
    }
    if (argc > 3 || command.starts_with(L"--")) {
        return Usage();
    }
    return MainWindow(argv[1], Seconds(argc, argv, 2));
}
