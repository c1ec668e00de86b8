// Tells the end-to-end test where a window of the running program is, as
// Windows places it: ui_window_probe CAPTION [SECONDS] waits for a shown
// top-level window with the caption and prints its client area's origin on
// the screen, and the main dialog's base units (MapDialogRect of a 4 x 8
// rectangle, in a dialog of the same template and font made here) and the
// height of its list's rows:
//   X Y BX BY ROW
// It answers 1 when no such window showed in time.
#include <cstdio>
#include <string>

#include <windows.h>

#include "Dialog.h"
#include "MainDialog.h"
#include "Wide.h"
#include "Win32Dialog.h"
#include "resource.h"

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: ui_window_probe CAPTION [SECONDS]\n");
        return 2;
    }
    const int seconds = argc > 2 ? _wtoi(argv[2]) : 20;
    HWND found = nullptr;
    for (int i = 0; i < seconds * 10 && found == nullptr; ++i) {
        HWND hwnd = FindWindowW(nullptr, argv[1]);
        if (hwnd != nullptr && IsWindowVisible(hwnd)) {
            found = hwnd;
        } else {
            Sleep(100);
        }
    }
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
