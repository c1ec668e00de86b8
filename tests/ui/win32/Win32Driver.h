// Driving a dialog of the Windows back end the way a user does, with the
// messages the system's controls answer. A hidden dialog takes them as a
// shown one does, and Wine runs it without a display.
#pragma once

#include <string>

#include <windows.h>

#include "Dialog.h"
#include "Wide.h"
#include "Win32Dialog.h"

namespace varnoke::test {

inline HWND ItemOf(const CDialog& dialog, int id) {
    return GetDlgItem(Win32WindowOf(dialog).Handle(), id);
}

// Handles what is queued for the thread's windows, through the dialog
// manager as a modeless dialog's loop does.
inline void PumpMessages(const CDialog& dialog) {
    MSG msg;
    HWND hwnd = Win32WindowOf(dialog).Handle();
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (hwnd == nullptr || !IsDialogMessageW(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// A click on a button: BM_CLICK, which an automatic check box or radio
// button answers by setting itself before it notifies.
inline void ClickButton(const CDialog& dialog, int id) {
    SendMessageW(ItemOf(dialog, id), BM_CLICK, 0, 0);
    PumpMessages(dialog);
}

// Selecting a row of a list box as a click does. LB_SETCURSEL sends no
// LBN_SELCHANGE, which a click does, so the notification is sent here.
inline void SelectRow(const CDialog& dialog, int id, int row) {
    HWND list = ItemOf(dialog, id);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageW(Win32WindowOf(dialog).Handle(), WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

// A key pressed where the focus is, through the dialog manager.
inline void PressKey(const CDialog& dialog, UINT key) {
    HWND target = GetFocus();
    if (target == nullptr) {
        target = Win32WindowOf(dialog).Handle();
    }
    const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, key, 1 | (static_cast<LPARAM>(scan) << 16));
    PostMessageW(target, WM_KEYUP, key, 1 | (static_cast<LPARAM>(scan) << 16) | (3LL << 30));
    PumpMessages(dialog);
}

inline std::string ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return win32::Narrow(name);
}

inline std::string TextOf(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return win32::Narrow(text);
}

// The control's rectangle in the dialog's client area.
inline PixelRect ClientRectOf(const CDialog& dialog, HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, Win32WindowOf(dialog).Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace varnoke::test
