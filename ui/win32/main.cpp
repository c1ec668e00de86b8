// varnoke.exe: turns a tab-separated text table of points into a point
// shapefile, from one dialog.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "VarnokeApp.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The file choosers are COM objects of a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    varnoke::CVarnokeApp theApp;
    theApp.InitInstance(); // false: no message loop after the dialog
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return 0;
}
