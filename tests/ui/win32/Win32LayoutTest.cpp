// The dialog layer on the Windows dialog manager, with the main dialog's
// template: the controls the template builds, where they sit, the font and
// its stand-in, the radio group, and the notifications and keys that reach
// the message map.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MainDialog.h"
#include "Win32Driver.h"
#include "resource.h"

using namespace varnoke;
using Texts = std::vector<std::string>;

namespace {

// The main dialog's template on the layer alone, noting the handlers it
// reaches.
class TemplateDialog : public CDialog {
public:
    TemplateDialog() : CDialog(kMainDialog) {}

    Texts events;

protected:
    std::span<const MessageMapEntry> GetMessageMap() const override;

private:
    void OnChooser() { events.emplace_back("chooser"); }
    void OnSelect() { events.emplace_back("select"); }
    void OnOption() { events.emplace_back("option"); }

    static const MessageMapEntry kMessageMap[];
};

const CDialog::MessageMapEntry TemplateDialog::kMessageMap[] = {
    MapEntry(win::kBnClicked, IDC_BTN_TXT, &TemplateDialog::OnChooser),
    MapEntry(win::kLbnSelChange, IDC_LIST_FIELDS, &TemplateDialog::OnSelect),
    MapEntry(win::kBnClicked, IDC_CHK_X, &TemplateDialog::OnOption),
    MapEntry(win::kBnClicked, IDC_RAD_FLOAT, &TemplateDialog::OnOption),
};

std::span<const CDialog::MessageMapEntry> TemplateDialog::GetMessageMap() const {
    return kMessageMap;
}

// Which faces count as installed: the system's answer, or none of them.
enum class Fonts { System, NoneOfTheTemplates };

class Win32LayoutTest : public testing::TestWithParam<Fonts> {
protected:
    void SetUp() override {
        if (GetParam() == Fonts::NoneOfTheTemplates) {
            SetFaceProbe([](const std::wstring&) { return false; });
        }
        dialog = std::make_unique<TemplateDialog>();
        SetFaceProbe({});
        ASSERT_TRUE(dialog->Create());
        ASSERT_NE(Window().Handle(), nullptr);
    }
    void TearDown() override { dialog.reset(); }
    Win32Dialog& Window() const { return Win32WindowOf(*dialog); }
    HWND Item(int id) const { return test::ItemOf(*dialog, id); }

    std::unique_ptr<TemplateDialog> dialog;
};

INSTANTIATE_TEST_SUITE_P(Fonts, Win32LayoutTest,
                         testing::Values(Fonts::System, Fonts::NoneOfTheTemplates),
                         [](const testing::TestParamInfo<Fonts>& info) {
                             return std::string(info.param == Fonts::System ? "SystemFonts"
                                                                            : "NoTemplateFace");
                         });

std::string FaceOf(HWND hwnd) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    GetObjectW(font, sizeof(logFont), &logFont);
    return win32::Narrow(logFont.lfFaceName);
}

TEST_P(Win32LayoutTest, FaceIsTheTemplatesOrTheSystemDialogFont) {
    const std::string expected = GetParam() == Fonts::System && FaceInstalled(L"굴림") ? "굴림"
                                 : GetParam() == Fonts::System && FaceInstalled(L"Gulim")
                                     ? "Gulim"
                                     : "MS Shell Dlg";
    EXPECT_EQ(win32::Narrow(Window().Face()), expected);
    EXPECT_EQ(FaceOf(Window().Handle()), expected);
    for (const ControlTemplate& control : kMainDialog.controls) {
        if (control.id != IDC_STATIC) {
            EXPECT_EQ(FaceOf(Item(control.id)), expected) << control.idName;
        }
    }
}

// The dialog opens in the middle of the screen's work area, whatever the
// template's x and y say.
TEST_P(Win32LayoutTest, OpensCentredOnTheScreen) {
    RECT window;
    ASSERT_TRUE(GetWindowRect(Window().Handle(), &window));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(
        GetMonitorInfoW(MonitorFromWindow(Window().Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT& work = monitor.rcWork;
    ASSERT_LT(window.right - window.left, work.right - work.left);
    // Half a pixel either way where the room left is odd.
    EXPECT_LE(std::abs((window.left - work.left) - (work.right - window.right)), 1);
    EXPECT_LE(std::abs((window.top - work.top) - (work.bottom - window.bottom)), 1);
}

// Control positions are the template's in the dialog's base units, each
// value rounded on its own, as the dialog manager computes them; the base
// units are MapDialogRect's of a 4 × 8 rectangle.
TEST_P(Win32LayoutTest, ControlsSitAtTheTemplatesPositions) {
    const DialogBaseUnits units = Window().BaseUnits();
    ASSERT_GT(units.cx, 0);
    ASSERT_GT(units.cy, 0);
    RecordProperty("baseUnits", std::to_string(units.cx) + " x " + std::to_string(units.cy) +
                                    " in " + win32::Narrow(Window().Face()));
    RECT client;
    GetClientRect(Window().Handle(), &client);
    EXPECT_EQ(client.right, varnoke::MulDiv(kMainDialog.cx, units.cx, 4));
    EXPECT_EQ(client.bottom, varnoke::MulDiv(kMainDialog.cy, units.cy, 8));
    HWND child = GetWindow(Window().Handle(), GW_CHILD);
    for (const ControlTemplate& control : kMainDialog.controls) {
        ASSERT_NE(child, nullptr) << control.idName;
        const PixelRect expected =
            MapDialogRect(control.x, control.y, control.cx, control.cy, units);
        const PixelRect actual = test::ClientRectOf(*dialog, child);
        EXPECT_NEAR(actual.x, expected.x, 1) << control.idName << " " << control.text;
        EXPECT_NEAR(actual.y, expected.y, 1) << control.idName << " " << control.text;
        // A label or box may have been widened to its text (TextsFitTheirControls).
        if (actual.width != expected.width) {
            EXPECT_TRUE(control.kind == ControlKind::StaticText ||
                        control.kind == ControlKind::AutoCheckBox ||
                        control.kind == ControlKind::AutoRadioButton)
                << control.idName << " " << control.text;
            EXPECT_GT(actual.width, expected.width) << control.text;
        }
        EXPECT_NEAR(actual.height, expected.height, 1) << control.idName << " " << control.text;
        EXPECT_EQ(test::TextOf(child), control.text) << control.idName;
        EXPECT_EQ(static_cast<short>(GetDlgCtrlID(child)), control.id) << control.idName;
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        EXPECT_EQ((style & WS_TABSTOP) != 0, (control.style & win::kWsTabStop) != 0)
            << control.idName;
        EXPECT_EQ((style & WS_GROUP) != 0, (control.style & win::kWsGroup) != 0) << control.idName;
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(test::TextOf(Window().Handle()), "Varnoke (Point Type)");
}

struct ClassCase {
    int id;
    const char* className;
    LONG type; // the button's type, else -1
    friend void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.id; }
};

TEST_P(Win32LayoutTest, ControlsAreTheSystemsOwn) {
    const ClassCase cases[] = {
        {win::kIdOk, "Button", BS_PUSHBUTTON},
        {win::kIdCancel, "Button", BS_PUSHBUTTON},
        {IDC_EDIT_TXT, "Edit", -1},
        {IDC_BTN_TXT, "Button", BS_PUSHBUTTON},
        {IDC_LIST_FIELDS, "ListBox", -1},
        {IDC_CHK_EXPORT, "Button", BS_AUTOCHECKBOX},
        {IDC_CHK_X, "Button", BS_AUTOCHECKBOX},
        {IDC_CHK_Y, "Button", BS_AUTOCHECKBOX},
        {IDC_RAD_STRING, "Button", BS_AUTORADIOBUTTON},
        {IDC_RAD_INTEGER, "Button", BS_AUTORADIOBUTTON},
        {IDC_RAD_FLOAT, "Button", BS_AUTORADIOBUTTON},
        {IDC_EDIT_SHP, "Edit", -1},
        {IDC_BTN_SHP, "Button", BS_PUSHBUTTON},
    };
    for (const ClassCase& c : cases) {
        HWND item = Item(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(test::ClassOf(item), c.className) << c.id;
        if (c.type >= 0) {
            EXPECT_EQ(GetWindowLongW(item, GWL_STYLE) & BS_TYPEMASK, c.type) << c.id;
        }
    }
    const LONG listStyle = GetWindowLongW(Item(IDC_LIST_FIELDS), GWL_STYLE);
    EXPECT_TRUE(listStyle & LBS_NOTIFY);
    EXPECT_FALSE(listStyle & LBS_SORT);
}

// Every text fits its control in the dialog's font, the stand-in's too; a
// check box or radio button also holds its mark.
TEST_P(Win32LayoutTest, TextsFitTheirControls) {
    HWND hwnd = Window().Handle();
    HDC dc = GetDC(hwnd);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font);
    const int mark = GetSystemMetrics(SM_CXMENUCHECK);
    HWND child = GetWindow(hwnd, GW_CHILD);
    for (const ControlTemplate& control : kMainDialog.controls) {
        const std::wstring text = win32::Widen(control.text);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        const PixelRect rect = test::ClientRectOf(*dialog, child);
        int room = rect.width;
        if (control.kind == ControlKind::AutoCheckBox ||
            control.kind == ControlKind::AutoRadioButton) {
            room -= mark;
        }
        if (control.kind != ControlKind::GroupBox && !text.empty()) {
            EXPECT_LE(extent.cx, room) << control.text;
            EXPECT_LE(extent.cy, rect.height + 2) << control.text;
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}

// A click on a radio button checks it alone; the layer's SetCheck, called
// on every button of the group, leaves exactly what it set, whether the
// system clears the rest of the group on a check (Wine) or not (Windows).
TEST_P(Win32LayoutTest, RadioButtonsAreOneGroup) {
    const auto checks = [this] {
        std::string text;
        for (int id : {IDC_RAD_STRING, IDC_RAD_INTEGER, IDC_RAD_FLOAT}) {
            text += Window().GetCheck(id) ? '1' : '0';
        }
        return text;
    };
    test::ClickButton(*dialog, IDC_RAD_INTEGER);
    EXPECT_EQ(checks(), "010");
    test::ClickButton(*dialog, IDC_RAD_FLOAT);
    EXPECT_EQ(checks(), "001");
    for (const char* wanted : {"100", "010", "001"}) {
        const int ids[] = {IDC_RAD_STRING, IDC_RAD_INTEGER, IDC_RAD_FLOAT};
        for (int i = 2; i >= 0; --i) { // the checked one first or last
            Window().SetCheck(ids[i], wanted[i] == '1');
        }
        EXPECT_EQ(checks(), wanted);
        for (int i = 0; i < 3; ++i) {
            Window().SetCheck(ids[i], wanted[i] == '1');
        }
        EXPECT_EQ(checks(), wanted);
    }
    EXPECT_EQ(dialog->events, (Texts{"option"}));
}

TEST_P(Win32LayoutTest, NotificationsReachTheMessageMap) {
    Window().AddString(IDC_LIST_FIELDS, "서울");
    Window().AddString(IDC_LIST_FIELDS, "EAST");
    test::ClickButton(*dialog, IDC_BTN_TXT);
    test::SelectRow(*dialog, IDC_LIST_FIELDS, 1);
    test::ClickButton(*dialog, IDC_CHK_X);
    test::ClickButton(*dialog, IDC_CHK_Y); // no entry
    EXPECT_EQ(dialog->events, (Texts{"chooser", "select", "option"}));
    EXPECT_EQ(Window().GetCurSel(IDC_LIST_FIELDS), 1);
    EXPECT_TRUE(Window().GetCheck(IDC_CHK_X));
    // The list shows the names as the wide-character API takes them.
    wchar_t row[16] = {};
    SendMessageW(Item(IDC_LIST_FIELDS), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(row));
    EXPECT_EQ(std::wstring(row), L"서울");
    EXPECT_EQ(dialog->Result(), 0);
}

struct EndCase {
    const char* name;
    std::function<void(TemplateDialog&)> action;
    int result;
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

TEST_P(Win32LayoutTest, OkCloseEscAndTheCloseBoxEndTheDialog) {
    const EndCase cases[] = {
        {"OK", [](TemplateDialog& d) { test::ClickButton(d, win::kIdOk); }, win::kIdOk},
        {"Close", [](TemplateDialog& d) { test::ClickButton(d, win::kIdCancel); }, win::kIdCancel},
        {"close box",
         [](TemplateDialog& d) {
             SendMessageW(Win32WindowOf(d).Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
             test::PumpMessages(d);
         },
         win::kIdCancel},
    };
    for (const EndCase& c : cases) {
        TemplateDialog other;
        ASSERT_TRUE(other.Create());
        c.action(other);
        EXPECT_EQ(other.Result(), c.result) << c.name;
        EXPECT_FALSE(IsWindowVisible(Win32WindowOf(other).Handle())) << c.name;
    }
}

TEST_P(Win32LayoutTest, TheTextsAreUtf8Inside) {
    Window().SetText(IDC_EDIT_TXT, "C:\\측점 자료\\München.txt");
    EXPECT_EQ(Window().GetText(IDC_EDIT_TXT), "C:\\측점 자료\\München.txt");
    wchar_t wide[64] = {};
    GetWindowTextW(Item(IDC_EDIT_TXT), wide, 64);
    EXPECT_EQ(std::wstring(wide), L"C:\\측점 자료\\München.txt");
}

// DoModal runs the dialog manager's own loop: the dialog is initialised with
// the focus on the first tab stop (OK), and a click on OK ends it.
TEST(Win32ModalTest, DoModalRunsUntilOk) {
    static TemplateDialog* running = nullptr;
    static int focusAtStart = 0;
    TemplateDialog dialog;
    running = &dialog;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND hwnd = Win32WindowOf(*running).Handle();
        if (hwnd == nullptr) {
            return;
        }
        KillTimer(nullptr, id);
        focusAtStart = static_cast<short>(GetDlgCtrlID(GetFocus()));
        SendMessageW(GetDlgItem(hwnd, IDOK), BM_CLICK, 0, 0);
    });
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(dialog.DoModal(), win::kIdOk);
    EXPECT_EQ(dialog.Result(), win::kIdOk);
    EXPECT_EQ(focusAtStart, win::kIdOk);
    EXPECT_EQ(Win32WindowOf(dialog).Handle(), nullptr);
    running = nullptr;
}

// While the dialog works it takes no input and shows the busy cursor; it
// paints when the work lets it, and what the user clicked meanwhile is
// dropped, not done after the work.
TEST(Win32WorkTest, PaintsButTakesNoInputWhileItWorks) {
    TemplateDialog dialog;
    ASSERT_TRUE(dialog.Create());
    Win32Dialog& window = Win32WindowOf(dialog);
    HWND hwnd = window.Handle();
    test::PumpMessages(dialog);
    window.BeginWork();
    EXPECT_TRUE(window.Working());
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    InvalidateRect(hwnd, nullptr, TRUE);
    HWND chooser = GetDlgItem(hwnd, IDC_BTN_TXT);
    PostMessageW(chooser, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(chooser, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    Sleep(150);
    window.KeepWindowAlive();
    RECT update;
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE)) << "the dialog was not painted";
    window.EndWork();
    test::PumpMessages(dialog);
    EXPECT_FALSE(window.Working());
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    EXPECT_EQ(dialog.events, Texts{});
}

// The Wine prefix the tests run in: no display, no window manager, and
// "굴림" drawn in Baekmuk Gulim.
int SetUpWinePrefix() {
    const auto set = [](HKEY root, const wchar_t* key, const wchar_t* name, const wchar_t* value) {
        const DWORD bytes = static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t));
        return RegSetKeyValueW(root, key, name, REG_SZ, value, bytes) == ERROR_SUCCESS;
    };
    const bool ok =
        set(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", L"Graphics", L"null") &&
        set(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", L"Managed", L"N") &&
        set(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
            L"굴림", L"Baekmuk Gulim");
    std::puts(ok ? "Wine prefix set up" : "could not set up the Wine prefix");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--set-up-wine-prefix") == 0) {
        return SetUpWinePrefix();
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
