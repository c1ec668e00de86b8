// Photographs the Windows dialog with a table loaded, its coordinate columns
// marked and the X column selected, and writes the picture of its client
// area as a PNG. It drives the real dialog with the messages its controls
// answer; the file chooser is answered in the user's place and no window of
// its own is opened. It needs a display (under Wine, an X server such as
// Xvfb): the picture is what the system shows.
//
//   varnoke-screenshot.exe OUTPUT.png TABLE.txt [X-COLUMN [Y-COLUMN]]
//   varnoke-screenshot.exe --choosers OPEN.png SAVE.png
//
// The second form photographs the two file choosers, frame and all, as the
// dialog opens them, with their choices, in the current folder: the Open
// dialog with "Character set" picked, the Save dialog with a coordinate
// system typed.
//
// As on Linux, the path boxes show short paths typed over the chosen ones
// (the table's name and its .shp in C:\survey), so the
// picture shows no folder of the machine it was made on.
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include "Prompts.h"
#include "VarnokeDlg.h"
#include "Wide.h"
#include "Win32Dialog.h"
#include "resource.h"

namespace {

using varnoke::CVarnokeDlg;

void Fail(const std::string& text) {
    std::fprintf(stderr, "varnoke-screenshot: %s\n", text.c_str());
}

HWND Item(const CVarnokeDlg& dialog, int id) {
    return GetDlgItem(varnoke::Win32WindowOf(dialog).Handle(), id);
}

void Pump(const CVarnokeDlg& dialog) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageW(varnoke::Win32WindowOf(dialog).Handle(), &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void Click(const CVarnokeDlg& dialog, int id) {
    SendMessageW(Item(dialog, id), BM_CLICK, 0, 0);
    Pump(dialog);
}

// Selects the row named `name` as a click does (LB_SETCURSEL sends no
// notification of its own).
bool Select(const CVarnokeDlg& dialog, const std::string& name) {
    HWND list = Item(dialog, varnoke::IDC_LIST_FIELDS);
    const std::wstring wide = varnoke::win32::Widen(name);
    const LRESULT row = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(wide.c_str()));
    if (row == LB_ERR) {
        Fail("the table has no column " + name);
        return false;
    }
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageW(varnoke::Win32WindowOf(dialog).Handle(), WM_COMMAND,
                 MAKEWPARAM(varnoke::IDC_LIST_FIELDS, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    Pump(dialog);
    return true;
}

// Replaces the text of an edit box by typing, as a user would.
void Type(const CVarnokeDlg& dialog, int id, const std::wstring& text) {
    HWND edit = Item(dialog, id);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    PostMessageW(edit, WM_KEYDOWN, VK_DELETE, 1);
    for (const wchar_t c : text) {
        PostMessageW(edit, WM_CHAR, c, 1);
    }
    Pump(dialog);
}

// The client area of `hwnd` with its controls (with `whole`: the whole
// window), as shown, as a PNG at `path`.
bool SavePicture(HWND hwnd, const std::wstring& path, bool whole = false) {
    RECT client;
    if (whole) {
        RECT window;
        GetWindowRect(hwnd, &window);
        client = {0, 0, window.right - window.left, window.bottom - window.top};
    } else {
        GetClientRect(hwnd, &client);
    }
    HDC screen = whole ? GetWindowDC(hwnd) : GetDC(hwnd);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The pixels the system shows: the window painted now, then copied from
    // its surface (a display is needed; Wine's null driver keeps none).
    RedrawWindow(hwnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const bool printed =
        BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY) != FALSE;
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(hwnd, screen);

    bool saved = false;
    IWICImagingFactory* factory = nullptr;
    IWICBitmap* picture = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    if (printed &&
        SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(
            factory->CreateBitmapFromHBITMAP(bitmap, nullptr, WICBitmapIgnoreAlpha, &picture)) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) &&
        SUCCEEDED(frame->Initialize(nullptr)) && SUCCEEDED(frame->WriteSource(picture, nullptr)) &&
        SUCCEEDED(frame->Commit())) {
        saved = SUCCEEDED(encoder->Commit());
    }
    for (IUnknown* object : std::vector<IUnknown*>{frame, encoder, stream, picture, factory}) {
        if (object != nullptr) {
            object->Release();
        }
    }
    DeleteObject(bitmap);
    return saved;
}

std::wstring FileName(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The file chooser the dialog opened, and what is done with it: on the
// timer's first tick after it shows, its choices are filled in; on the
// next, its picture is saved and it is cancelled.
struct ChooserShot {
    HWND dialog = nullptr;
    std::wstring output;
    std::wstring label; // the label of the choice to fill
    bool seenLabel = false;
    std::wstring fileName; // typed as the file name
    bool pick = false;     // a list: its item `item`; else the text `text`
    WPARAM item = 0;
    std::wstring text;
    int ticks = 0;
    bool filled = false;
    bool saved = false;
};
ChooserShot* g_shot = nullptr;
// The chooser's file name box (edt1).
constexpr int kFileNameBox = 0x480;

BOOL CALLBACK FindChooser(HWND hwnd, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    if (hwnd != g_shot->dialog && IsWindowVisible(hwnd) && std::wstring(name) == L"#32770") {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The choice's control: the first combo box (or edit box) after the text
// of its label, as the chooser orders its windows. The system numbers the
// controls its own way.
BOOL CALLBACK FindControl(HWND hwnd, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    if (_wcsicmp(name, L"Static") == 0) {
        wchar_t text[64] = {};
        GetWindowTextW(hwnd, text, 64);
        g_shot->seenLabel = g_shot->seenLabel || g_shot->label == text;
        return TRUE;
    }
    const wchar_t* wanted = g_shot->pick ? L"ComboBox" : L"Edit";
    if (g_shot->seenLabel && _wcsicmp(name, wanted) == 0) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK ShootChooser(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND chooser = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindChooser, reinterpret_cast<LPARAM>(&chooser));
    if (chooser == nullptr) {
        if (++g_shot->ticks > 100) {
            KillTimer(nullptr, timer);
            Fail("no file chooser came up");
        }
        return;
    }
    if (!g_shot->filled) {
        g_shot->filled = true;
        HWND control = nullptr;
        EnumChildWindows(chooser, FindControl, reinterpret_cast<LPARAM>(&control));
        if (HWND name = GetDlgItem(chooser, kFileNameBox); name != nullptr) {
            SetWindowTextW(name, g_shot->fileName.c_str());
        }
        if (control != nullptr && g_shot->pick) {
            SendMessageW(control, CB_SETCURSEL, g_shot->item, 0);
        } else if (control != nullptr) {
            SetWindowTextW(control, g_shot->text.c_str());
        }
        RedrawWindow(chooser, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
        return;
    }
    KillTimer(nullptr, timer);
    g_shot->saved = SavePicture(chooser, g_shot->output, true);
    PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
}

// Opens the chooser behind the button `id` and photographs it as `shot` says.
bool Shoot(const CVarnokeDlg& dialog, int id, ChooserShot shot) {
    shot.dialog = varnoke::Win32WindowOf(dialog).Handle();
    g_shot = &shot;
    SetTimer(nullptr, 0, 300, ShootChooser);
    Click(dialog, id);
    g_shot = nullptr;
    if (!shot.saved) {
        Fail("could not photograph the file chooser as " + varnoke::win32::Narrow(shot.output));
    }
    return shot.saved;
}

int ShootChoosers(const std::wstring& openOutput, const std::wstring& saveOutput) {
    CVarnokeDlg dialog;
    if (!dialog.Create(true)) {
        Fail("the dialog did not open");
        return 1;
    }
    Pump(dialog);
    ChooserShot open;
    open.output = openOutput;
    open.label = L"Character set:";
    open.fileName = L"wells.txt";
    open.pick = true;
    open.item = 8; // "Windows-1252 (Western European)"
    ChooserShot save;
    save.output = saveOutput;
    save.label = L"Coordinate system:";
    save.fileName = L"wells.shp";
    save.text = L"EPSG:5186";
    const bool opened = Shoot(dialog, varnoke::IDC_BTN_TXT, open);
    const bool saved = Shoot(dialog, varnoke::IDC_BTN_SHP, save);
    return opened && saved ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc == 4 && std::wstring(argv[1]) == L"--choosers") {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return ShootChoosers(argv[2], argv[3]);
    }
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr,
                     "usage: varnoke-screenshot OUTPUT.png TABLE.txt [X-COLUMN [Y-COLUMN]]\n");
        return 2;
    }
    const std::wstring output = argv[1];
    const std::string table = varnoke::win32::Narrow(argv[2]);
    const std::string xColumn = argc > 3 ? varnoke::win32::Narrow(argv[3]) : "EAST";
    const std::string yColumn = argc > 4 ? varnoke::win32::Narrow(argv[4]) : "NORTH";
    if (GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES) {
        Fail("no table at " + table);
        return 1;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    std::vector<std::string> messages;
    varnoke::Prompts::SetMessageSeam([&messages](const varnoke::CDialog*, const std::string& text) {
        messages.push_back(text);
    });
    varnoke::Prompts::SetFileDialogSeam([&table](const varnoke::FileDialogRequest& request) {
        const bool open = request.chooser->kind == varnoke::FileChooser::Kind::Open;
        return varnoke::FileDialogAnswer{open ? table : std::string(), request.choices};
    });
    std::wstring tableName = FileName(argv[2]);
    std::wstring base = tableName.substr(0, tableName.find_last_of(L'.'));
    const std::wstring shownFolder = L"C:\\survey\\";

    CVarnokeDlg dialog;
    if (!dialog.Create(true)) {
        Fail("the dialog did not open");
        return 1;
    }
    HWND hwnd = varnoke::Win32WindowOf(dialog).Handle();
    Pump(dialog);
    Click(dialog, varnoke::IDC_BTN_TXT);
    Type(dialog, varnoke::IDC_EDIT_TXT, shownFolder + tableName);
    Type(dialog, varnoke::IDC_EDIT_SHP, shownFolder + base + L".shp");
    if (!Select(dialog, yColumn)) {
        return 1;
    }
    Click(dialog, varnoke::IDC_CHK_Y);
    if (!Select(dialog, xColumn)) {
        return 1;
    }
    Click(dialog, varnoke::IDC_CHK_X);
    // The focus where the user's last click left it, without a caret
    // blinking into the picture.
    SetFocus(Item(dialog, varnoke::IDC_CHK_X));
    Pump(dialog);
    if (!messages.empty()) {
        std::string said;
        for (const std::string& text : messages) {
            said += (said.empty() ? "" : " / ") + text;
        }
        Fail("the dialog said: " + said);
        return 1;
    }
    if (!SavePicture(hwnd, output)) {
        Fail("could not write " + varnoke::win32::Narrow(output));
        return 1;
    }
    return 0;
}
