// The system's file dialog with the request's choices: each shown as given
// with its label, each read back when the user accepts a name (the system
// forgets a combo box's pick once the dialog has closed), and the request's
// check asked then, its refusal shown over the dialog, which stays open;
// the program's own Open and Save dialogs with every choice made there,
// through to the set; and the question box, whose default is No.
// Driven by the messages its controls answer, from a timer of the thread
// whose modal loop runs it.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>

#include "DialogDriver.h"
#include "DialogWindow.h"
#include "Files.h"
#include "PromptWindows.h"
#include "Prompts.h"
#include "ShapeSet.h"
#include "Wide.h"
#include "resource.h"

namespace varnoke {
namespace {

using Texts = std::vector<std::string>;

// The dialog's file name box (edt1).
constexpr int kFileNameBox = 0x480;
// The text of a message box.
constexpr int kMessageText = 0xFFFF;

// What the user does, one step a tick, and what the user saw.
struct User {
    std::wstring path;
    int step = 0;
    int ticks = 0;
    Texts labels; // the choices' labels, as shown
    int cellsShown = -1;
    std::string crsShown;
    std::string boxText; // the message box over the dialog
    bool refusedFirst = false;
};
User* g_user = nullptr;

std::string TextOf(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return win32::Narrow(text);
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    return name;
}

// The visible dialog windows of the thread: the file dialog (it has the
// file name box) and a message box.
struct Windows {
    HWND chooser = nullptr;
    HWND box = nullptr;
};

BOOL CALLBACK Collect(HWND hwnd, LPARAM found) {
    auto& windows = *reinterpret_cast<Windows*>(found);
    if (IsWindowVisible(hwnd) && ClassOf(hwnd) == L"#32770") {
        (GetDlgItem(hwnd, kFileNameBox) != nullptr ? windows.chooser : windows.box) = hwnd;
    }
    return TRUE;
}

// The control after the label `label` in the dialog's order of windows.
struct Find {
    std::string label;
    std::wstring kind;
    bool seen = false;
    HWND found = nullptr;
};

BOOL CALLBACK FindAfterLabel(HWND hwnd, LPARAM data) {
    auto& find = *reinterpret_cast<Find*>(data);
    const std::wstring kind = ClassOf(hwnd);
    if (_wcsicmp(kind.c_str(), L"Static") == 0) {
        find.seen = find.seen || TextOf(hwnd) == find.label;
        return TRUE;
    }
    if (find.seen && _wcsicmp(kind.c_str(), find.kind.c_str()) == 0) {
        find.found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND Control(HWND chooser, const std::string& label, const wchar_t* kind) {
    Find find{label, kind};
    EnumChildWindows(chooser, FindAfterLabel, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

BOOL CALLBACK CollectLabel(HWND hwnd, LPARAM data) {
    if (_wcsicmp(ClassOf(hwnd).c_str(), L"Static") == 0) {
        const std::string text = TextOf(hwnd);
        if (text == "Cells:" || text == "Coordinate system:") {
            reinterpret_cast<Texts*>(data)->push_back(text);
        }
    }
    return TRUE;
}

void Press(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void Fill(HWND chooser, WPARAM cells, const wchar_t* crs) {
    SendMessageW(Control(chooser, "Cells:", L"ComboBox"), CB_SETCURSEL, cells, 0);
    SetWindowTextW(Control(chooser, "Coordinate system:", L"Edit"), crs);
    SetWindowTextW(GetDlgItem(chooser, kFileNameBox), g_user->path.c_str());
}

void CALLBACK Act(HWND, UINT, UINT_PTR timer, DWORD) {
    User& user = *g_user;
    Windows windows;
    EnumThreadWindows(GetCurrentThreadId(), Collect, reinterpret_cast<LPARAM>(&windows));
    if (++user.ticks > 400) { // 20 s: give up, and close what is open
        KillTimer(nullptr, timer);
        if (windows.box != nullptr) {
            Press(windows.box, IDOK);
        }
        if (windows.chooser != nullptr) {
            Press(windows.chooser, IDCANCEL);
        }
        return;
    }
    switch (user.step) {
    case 0: // the dialog is up: look, fill in a wrong coordinate system, accept
        if (windows.chooser == nullptr) {
            return;
        }
        EnumChildWindows(windows.chooser, CollectLabel, reinterpret_cast<LPARAM>(&user.labels));
        user.cellsShown = static_cast<int>(
            SendMessageW(Control(windows.chooser, "Cells:", L"ComboBox"), CB_GETCURSEL, 0, 0));
        user.crsShown = TextOf(Control(windows.chooser, "Coordinate system:", L"Edit"));
        Fill(windows.chooser, 2, L"EPSG:99999");
        Press(windows.chooser, IDOK);
        ++user.step;
        return;
    case 1: // the refusal: read, and closed
        if (windows.box == nullptr) {
            return;
        }
        user.boxText = TextOf(GetDlgItem(windows.box, kMessageText));
        Press(windows.box, IDOK);
        ++user.step;
        return;
    case 2: // the dialog still open: mend, accept
        if (windows.box != nullptr || windows.chooser == nullptr) {
            return;
        }
        user.refusedFirst = true;
        Fill(windows.chooser, 2, L"EPSG:5186");
        Press(windows.chooser, IDOK);
        ++user.step;
        return;
    default: // the dialog closes; the test stops the timer
        return;
    }
}

TEST(Win32FileChooserTest, ReadsTheChoicesWhenANameIsAccepted) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    test::TempFolder dir("varnoke-chooser");
    ASSERT_TRUE(dir.Valid());
    FileDialogRequest request;
    request.chooser = &kShpChooser;
    request.choices = {test::ListChoice("Cells", {"Found", "Comma", "Pipe"}, 1),
                       test::TextChoice("Coordinate system", "EPSG:4326")};
    Texts asked;
    request.check = [&asked](const FileDialogAnswer& answer) {
        asked.push_back(std::to_string(answer.choices[0].selected) + " " + answer.choices[1].text);
        return answer.choices[1].text == "EPSG:99999" ? std::string("Coordinate system: wrong.")
                                                      : std::string();
    };
    User user;
    // With the system's separators: the dialog takes no '/' in a name.
    user.path = win32::Widen(dir.Path("out.shp"));
    for (wchar_t& c : user.path) {
        c = c == L'/' ? L'\\' : c;
    }
    g_user = &user;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Act);
    const FileDialogAnswer answer = prompts::ShowFileChooser(request);
    KillTimer(nullptr, timer);
    g_user = nullptr;
    EXPECT_EQ(user.labels, (Texts{"Cells:", "Coordinate system:"}));
    EXPECT_EQ(user.cellsShown, 1);
    EXPECT_EQ(user.crsShown, "EPSG:4326");
    EXPECT_EQ(user.boxText, "Coordinate system: wrong.");
    EXPECT_TRUE(user.refusedFirst);
    EXPECT_EQ(asked, (Texts{"2 EPSG:99999", "2 EPSG:5186"}));
    ASSERT_EQ(answer.choices.size(), 2u);
    EXPECT_EQ(answer.choices[0].selected, 2);
    EXPECT_EQ(answer.choices[1].text, "EPSG:5186");
    EXPECT_NE(answer.path.find("out.shp"), std::string::npos) << answer.path;
    CoUninitialize();
}

// What the question box showed, and how long it has been up.
struct Asked {
    std::string text;
    int defaultId = 0;
    int focusId = 0;
    bool entered = false;
    int ticks = 0;
};
Asked* g_asked = nullptr;

void CALLBACK AnswerWithEnter(HWND, UINT, UINT_PTR timer, DWORD) {
    Asked& asked = *g_asked;
    Windows windows;
    EnumThreadWindows(GetCurrentThreadId(), Collect, reinterpret_cast<LPARAM>(&windows));
    if (windows.box == nullptr) {
        return;
    }
    if (!asked.entered) {
        asked.text = TextOf(GetDlgItem(windows.box, kMessageText));
        // The default button: the one drawn as the default, which has the
        // focus.
        for (const int id : {IDYES, IDNO}) {
            const HWND button = GetDlgItem(windows.box, id);
            if (button != nullptr &&
                (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                asked.defaultId = id;
            }
        }
        asked.focusId = GetDlgCtrlID(GetFocus());
        // Enter, as the box's modal loop reads it.
        PostMessageW(windows.box, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageW(windows.box, WM_KEYUP, VK_RETURN, 0);
        asked.entered = true;
    } else if (++asked.ticks > 100) { // 5 s: Enter did not close it; Yes does
        KillTimer(nullptr, timer);
        Press(windows.box, IDYES);
    }
}

// The question box (whether to replace a set, to convert again leaving
// lines out, to convert without X or Y) has Yes and No, No the default:
// Enter answers No.
TEST(Win32QuestionBox, EnterAnswersNo) {
    Asked asked;
    g_asked = &asked;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerWithEnter);
    const bool yes = prompts::AskYesNo(nullptr, "Replace the existing set?\nC:\\data\\out.shp");
    KillTimer(nullptr, timer);
    g_asked = nullptr;
    EXPECT_FALSE(yes);
    EXPECT_EQ(asked.text, "Replace the existing set?\nC:\\data\\out.shp");
    EXPECT_EQ(asked.defaultId, IDNO);
    EXPECT_EQ(asked.focusId, IDNO);
}

// The program's own choosers, as a user fills them: every choice of the
// Open dialog and of the Save dialog picked in the system's dialog, and each
// read back as the run needs it.
struct Script {
    std::wstring table;
    std::wstring output;
    int step = 0;
    int ticks = 0;
};
Script* g_script = nullptr;

// Picks `item` in the list after the label `label`; false when there is none.
bool Pick(HWND chooser, const std::string& label, const std::string& item) {
    HWND list = Control(chooser, label, L"ComboBox");
    const std::wstring wide = win32::Widen(item);
    const LRESULT at = list == nullptr
                           ? CB_ERR
                           : SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(wide.c_str()));
    return at != CB_ERR && SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0) == at;
}

void CALLBACK Choose(HWND, UINT, UINT_PTR timer, DWORD) {
    Script& script = *g_script;
    Windows windows;
    EnumThreadWindows(GetCurrentThreadId(), Collect, reinterpret_cast<LPARAM>(&windows));
    if (++script.ticks > 400) { // 20 s: give up, and close what is open
        KillTimer(nullptr, timer);
        if (windows.chooser != nullptr) {
            Press(windows.chooser, IDCANCEL);
        }
        return;
    }
    if (windows.chooser == nullptr) {
        return;
    }
    HWND crs = Control(windows.chooser, "Coordinate system:", L"Edit");
    if (script.step == 0 && crs == nullptr) { // the Open dialog
        if (Pick(windows.chooser, "Cells:", "Semicolon") &&
            Pick(windows.chooser, "Character set:", "Windows-1252 (Western European)") &&
            Pick(windows.chooser, "Decimal mark:", "Point")) {
            SetWindowTextW(GetDlgItem(windows.chooser, kFileNameBox), script.table.c_str());
            Press(windows.chooser, IDOK);
            ++script.step;
        }
    } else if (script.step == 1 && crs != nullptr) { // the Save dialog
        if (Pick(windows.chooser, "Text columns:", "As wide as their longest value")) {
            SetWindowTextW(crs, L"EPSG:5186");
            SetWindowTextW(GetDlgItem(windows.chooser, kFileNameBox), script.output.c_str());
            Press(windows.chooser, IDOK);
            ++script.step;
        }
    }
}

// The path as the system's dialog takes it: with its own separators.
std::wstring SystemPath(const std::string& path) {
    std::wstring wide = win32::Widen(path);
    for (wchar_t& c : wide) {
        c = c == L'/' ? L'\\' : c;
    }
    return wide;
}

std::string ReadText(const std::string& shown) {
    std::ifstream in(test::FileSystemPathOf(shown), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Win32ChoosersInTheDialog, ConvertWithEveryChoiceMadeInTheSystemsDialogs) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        test::DialogFixture f;
        ASSERT_TRUE(f.ok);
        Prompts::SetFileDialogSeam({}); // the real choosers; the message boxes stay answered
        // A short French table in Windows-1252, its cells between semicolons,
        // each EAST a lone "1,250".
        const std::string table = f.Write("fr.txt", "R\xe9gion;EAST;NORTH\r\n"
                                                    "\xe9t\xe9;1,250;2\r\n"
                                                    "\xe0 c\xf4t\xe9;2,500;3\r\n");
        Script script;
        script.table = SystemPath(table);
        script.output = SystemPath(f.Path("fr.shp"));
        g_script = &script;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, Choose);
        f.Click(IDC_BTN_TXT);
        EXPECT_EQ(script.step, 1);
        EXPECT_EQ(f.Rows(), (Texts{"Région", "EAST", "NORTH"}));
        f.Click(IDC_BTN_SHP);
        KillTimer(nullptr, timer);
        g_script = nullptr;
        ASSERT_EQ(script.step, 2);

        f.ConvertWithXAndY();
        EXPECT_EQ(f.user.messages, Texts{"Complete"});
        const test::ShapeSet set = test::ReadShapeSet(FileSystemPath(f.Path("fr")));
        ASSERT_EQ(set.points.size(), 2u);
        EXPECT_EQ(set.points[0], (test::Point{1250, 2}));
        EXPECT_EQ(set.points[1], (test::Point{2500, 3}));
        ASSERT_FALSE(set.columns.empty());
        EXPECT_EQ(set.columns[0].width, 6); // "à côté", fitted
        EXPECT_EQ(set.values.at(1).at(0), std::string("\xe0 c\xf4t\xe9"));
        EXPECT_EQ(ReadText(f.Path("fr.cpg")), "1252");
        const std::string prj = ReadText(f.Path("fr.prj"));
        EXPECT_EQ(prj.rfind("PROJCS[\"Korea_2000_Korea_Central_Belt_2010\",", 0), 0u) << prj;
    }
    CoUninitialize();
}

} // namespace
} // namespace varnoke
