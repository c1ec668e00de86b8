// Photographs the Windows dialog with a table loaded, its coordinate columns
// marked and the X column selected, and writes the picture of its client
// area as a PNG. It drives the real dialog with the messages its controls
// answer; the file chooser is answered in the user's place and no window of
// its own is opened. It needs a display (under Wine, an X server such as
// Xvfb): the picture is what the system shows.
//
//   varnoke-screenshot.exe OUTPUT.png TABLE.txt [X-COLUMN [Y-COLUMN]]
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

// The client area of `hwnd` with its controls, as shown, as a PNG at `path`.
bool SavePicture(HWND hwnd, const std::wstring& path) {
    RECT client;
    GetClientRect(hwnd, &client);
    HDC screen = GetDC(hwnd);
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

} // namespace

int wmain(int argc, wchar_t* argv[]) {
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
