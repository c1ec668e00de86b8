// The dialog layer with a small dialog of its own, on Qt: initialised once,
// when it is first shown, and each notification reaching the handler its
// message map names, once.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "Dialog.h"
#include "QtDialog.h"
#include "QtDriver.h"

using namespace varnoke;
using Texts = std::vector<std::string>;

namespace {

// Builds a six-control dialog from a template of its own and records in `events` which handlers
// run. The template gives the widgets, the message map ties a notification and a control id to a
// handler, and each handler adds one word, so a missing, doubled or misrouted call shows up as a
// different list. The first two tests follow initialisation through Create and DoModal; the
// parameterised one shows the window twice, performs a single user action and compares events,
// visibility and result.
constexpr int kGo = 100;
constexpr int kCheck = 101;
constexpr int kNotifyingList = 102;
constexpr int kQuietList = 103;

// The quoted names become the widgets' object names, by which the cases find them. The two lists
// differ in kLbsNotify alone, apart from position and name, so that style decides whether a
// selection is reported.
constexpr ControlTemplate kControls[] = {
    {win::kIdOk, "IDOK", ControlKind::PushButton, "OK", 10, 80, 40, 14, win::kWsTabStop},
    {win::kIdCancel, "IDCANCEL", ControlKind::PushButton, "Close", 60, 80, 40, 14, win::kWsTabStop},
    {kGo, "GO", ControlKind::PushButton, "Go", 110, 80, 40, 14, win::kWsTabStop},
    {kCheck, "CHECK", ControlKind::AutoCheckBox, "Check", 10, 5, 60, 12, win::kWsTabStop},
    {kNotifyingList, "NOTIFYING", ControlKind::ListBox, "", 10, 20, 60, 50,
     win::kLbsNotify | win::kWsBorder | win::kWsTabStop},
    {kQuietList, "QUIET", ControlKind::ListBox, "", 80, 20, 60, 50,
     win::kWsBorder | win::kWsTabStop},
};

constexpr DialogTemplate kTemplate{
    .id = 1,
    .caption = "Layer",
    .x = 0,
    .y = 0,
    .cx = 160,
    .cy = 100,
    .fontFace = "",
    .pointSize = 9,
    .weight = 400,
    .style = win::kWsPopup | win::kWsCaption | win::kWsSysMenu,
    .exStyle = 0,
    .controls = kControls,
};

// Notes each handler it reaches in `events`.
class LayerDialog : public CDialog {
public:
    LayerDialog() : CDialog(kTemplate) {
        // The controls exist as soon as the base is constructed, before Create. Two rows are
        // needed because the select cases click row 1.
        for (int id : {kNotifyingList, kQuietList}) {
            Window().AddString(id, "one");
            Window().AddString(id, "two");
        }
    }

    Texts events;
    CButton check;

    QtDialog& Qt() { return QtWindowOf(*this); }

protected:
    std::span<const MessageMapEntry> GetMessageMap() const override;
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        // Added on every call, so a second initialisation would leave "init" twice.
        events.emplace_back("init");
        return true;
    }
    // Ties `check` to its control; until this has run the member is unbound.
    void DoDataExchange() override { DDX_Control(kCheck, check); }

private:
    void OnGo() { events.emplace_back("go"); }
    void OnGoAgain() { events.emplace_back("go again"); }
    void OnCheck() { events.emplace_back("check"); }
    void OnSelect() { events.emplace_back("select"); }
    void OnQuietSelect() { events.emplace_back("quiet select"); }
    void OnClose() { events.emplace_back("close"); } // the dialog stays open

    static const MessageMapEntry kMessageMap[];
};

// GO has two entries, of which the first is used. Cancel has one, which takes the place of closing
// the dialog, while OK has none and keeps its default of ending it.
const CDialog::MessageMapEntry LayerDialog::kMessageMap[] = {
    MapEntry(win::kBnClicked, kGo, &LayerDialog::OnGo),
    MapEntry(win::kBnClicked, kGo, &LayerDialog::OnGoAgain),
    MapEntry(win::kBnClicked, kCheck, &LayerDialog::OnCheck),
    MapEntry(win::kLbnSelChange, kNotifyingList, &LayerDialog::OnSelect),
    MapEntry(win::kLbnSelChange, kQuietList, &LayerDialog::OnQuietSelect),
    MapEntry(win::kBnClicked, win::kIdCancel, &LayerDialog::OnClose),
};

// Defined after the array, because the span needs its length and the class declares it without
// one.
std::span<const CDialog::MessageMapEntry> LayerDialog::GetMessageMap() const {
    return kMessageMap;
}

TEST(DialogLayerTest, InitialisedWhenFirstShown) {
    LayerDialog dialog;
    EXPECT_EQ(dialog.events, Texts{});
    EXPECT_FALSE(dialog.check.IsBound());
    dialog.Create();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog.Qt()));
    EXPECT_EQ(dialog.events, Texts{"init"});
    EXPECT_EQ(dialog.check.GetDlgCtrlID(), kCheck);
    // The focus starts on the first control in the template that has a tab stop.
    EXPECT_EQ(QApplication::focusWidget(), dialog.Qt().GetDlgItem(win::kIdOk));
    // Hiding and showing again must not initialise a second time.
    dialog.Qt().hide();
    dialog.Qt().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog.Qt()));
    EXPECT_EQ(dialog.events, Texts{"init"});
}

TEST(DialogLayerTest, DoModalInitialises) {
    LayerDialog dialog;
    Texts seen;
    // DoModal blocks, so the click that ends it has to be queued beforehand. Having the window as
    // context keeps the callback from running once the window is gone.
    QTimer::singleShot(0, &dialog.Qt(), [&] {
        // Copied while the dialog is still open, which proves that "init" came before the closing
        // click.
        seen = dialog.events;
        QTest::mouseClick(dialog.Qt().GetDlgItem(win::kIdOk), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), win::kIdOk);
    EXPECT_EQ(seen, Texts{"init"});
    EXPECT_EQ(dialog.check.GetDlgCtrlID(), kCheck);
    EXPECT_EQ(dialog.Result(), win::kIdOk);
}

// Shown twice, so that a notification connected again would reach its
// handler twice.
struct NotificationCase {
    const char* name;
    // A verb, a space and an object name, or one of the fixed words; text that matches no other
    // branch closes the window.
    QString action;
    Texts events;
    int result; // 0: the dialog stays open

    friend void PrintTo(const NotificationCase& c, std::ostream* os) { *os << c.name; }
};

class NotificationsReachTheirHandlersOnce : public testing::TestWithParam<NotificationCase> {};

TEST_P(NotificationsReachTheirHandlersOnce, AfterShowingTwice) {
    const NotificationCase& c = GetParam();
    LayerDialog dialog;
    QtDialog& window = dialog.Qt();
    dialog.Create();
    window.hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Drops the "init" of the first showing, leaving just what the action causes.
    dialog.events.clear();
    // The part after the first space: "click GO" gives "GO". For "Esc" it is empty and not used.
    const QString name = c.action.section(QLatin1Char(' '), 1);
    if (c.action.startsWith(QStringLiteral("click "))) {
        // Near the top left corner, which is on the mark of the check box and also inside a push
        // button.
        QTest::mouseClick(window.findChild<QWidget*>(name), Qt::LeftButton, {}, QPoint(6, 6));
    } else if (c.action.startsWith(QStringLiteral("select "))) {
        test::ClickRow(window.findChild<QListWidget*>(name), 1);
    } else if (c.action == QStringLiteral("Esc")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (c.action == QStringLiteral("Enter")) {
        // Sent to the check box, which does not act on Return itself, so the key reaches the
        // dialog and ends it as OK does.
        QTest::keyClick(window.findChild<QWidget*>(QStringLiteral("CHECK")), Qt::Key_Return);
    } else {
        window.close();
    }
    EXPECT_EQ(dialog.events, c.events);
    // A result of 0 goes with a window still on screen, any other with a closed one.
    EXPECT_EQ(window.isVisible(), c.result == 0);
    EXPECT_EQ(dialog.Result(), c.result);
}

// The quiet list has an entry in the message map and its row is clicked, yet no event is expected.
// Esc and the close box both arrive as Cancel, so with an entry they run its handler and the
// dialog stays open.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotificationsReachTheirHandlersOnce,
    testing::Values(NotificationCase{"TheFirstEntryOfTwo", "click GO", {"go"}, 0},
                    NotificationCase{"CheckBox", "click CHECK", {"check"}, 0},
                    NotificationCase{"ListThatNotifies", "select NOTIFYING", {"select"}, 0},
                    NotificationCase{"ListThatDoesNotNotify", "select QUIET", {}, 0},
                    NotificationCase{"CloseWithAnEntry", "click IDCANCEL", {"close"}, 0},
                    NotificationCase{"EscWithAnEntry", "Esc", {"close"}, 0},
                    NotificationCase{"CloseBoxWithAnEntry", "close box", {"close"}, 0},
                    NotificationCase{"OkWithoutAnEntry", "click IDOK", {}, win::kIdOk},
                    NotificationCase{"EnterWithoutAnEntry", "Enter", {}, win::kIdOk}),
    [](const testing::TestParamInfo<NotificationCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
