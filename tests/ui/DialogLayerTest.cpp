// The dialog layer with a small dialog of its own: initialised once, when it
// is first shown, and each notification connected once to the handler its
// message map names.
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "Dialog.h"
#include "DialogDriver.h"

using namespace varnoke;

namespace {

// Drives a six-control dialog through real Qt widgets and checks which handlers ran. LayerDialog
// hands its message map to the CDialog base, and its handlers append a word to `events`, which the
// tests compare after a click, a key press or a close. Initialisation leaves its mark in the same
// list and in `check`, so the tests can tell a constructed dialog from a shown one. Where focus or
// input matters, the tests first wait for the window to become active.
constexpr int kGo = 100;
constexpr int kCheck = 101;
constexpr int kNotifyingList = 102;
constexpr int kQuietList = 103;

// OK is a push button with no entry in the message map below, so pressing it shows the base
// class's own handling. The two lists differ in place and in kLbsNotify, which makes that flag the
// thing under test when a row is selected.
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
    Q_OBJECT

public:
    // The controls already exist once the base constructor returns, so the lists can be filled
    // here, ahead of OnInitDialog. Two rows are needed because the tests select row 1.
    LayerDialog() : CDialog(kTemplate) {
        for (int id : {kNotifyingList, kQuietList}) {
            auto* list = qobject_cast<QListWidget*>(GetDlgItem(id));
            AddString(list, QStringLiteral("one"));
            AddString(list, QStringLiteral("two"));
        }
    }

    QStringList events;
    // Stays null until DoDataExchange binds it, which lets a test see whether the exchange has
    // run.
    QAbstractButton* check = nullptr;

protected:
    std::span<const MessageMapEntry> GetMessageMap() const override;
    // The word is appended on every call, so a second initialisation would show up as a second
    // "init".
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        events << QStringLiteral("init");
        return true;
    }
    void DoDataExchange() override { DDX_Control(kCheck, check); }

private slots:
    void OnGo() { events << QStringLiteral("go"); }
    // Shares its control and notification with OnGo. A click must give "go" alone, so "go again"
    // in `events` would mean that the later map entry was connected too.
    void OnGoAgain() { events << QStringLiteral("go again"); }
    void OnCheck() { events << QStringLiteral("check"); }
    void OnSelect() { events << QStringLiteral("select"); }
    // Must stay unreached although the map names it, because its list lacks kLbsNotify.
    void OnQuietSelect() { events << QStringLiteral("quiet select"); }
    // Does not call the base class, so nothing here ends the dialog. Close, Esc and the close box
    // are all expected to arrive here.
    void OnClose() { events << QStringLiteral("close"); } // the dialog stays open

private:
    static const MessageMapEntry kMessageMap[];
};

// Order matters for the two kGo entries: the first one is expected to win.
const CDialog::MessageMapEntry LayerDialog::kMessageMap[] = {
    MapEntry(win::kBnClicked, kGo, &LayerDialog::OnGo),
    MapEntry(win::kBnClicked, kGo, &LayerDialog::OnGoAgain),
    MapEntry(win::kBnClicked, kCheck, &LayerDialog::OnCheck),
    MapEntry(win::kLbnSelChange, kNotifyingList, &LayerDialog::OnSelect),
    MapEntry(win::kLbnSelChange, kQuietList, &LayerDialog::OnQuietSelect),
    MapEntry(win::kBnClicked, win::kIdCancel, &LayerDialog::OnClose),
};

std::span<const CDialog::MessageMapEntry> LayerDialog::GetMessageMap() const {
    return kMessageMap;
}

} // namespace

class DialogLayerTest : public QObject {
    Q_OBJECT

private slots:
    void initialisedWhenFirstShown() {
        LayerDialog dialog;
        // Construction alone must neither run OnInitDialog nor bind `check`.
        QCOMPARE(dialog.events, QStringList{});
        QCOMPARE(dialog.check, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.events, QStringList{"init"});
        QCOMPARE(dialog.check, dialog.GetDlgItem(kCheck));
        // Checked after activation, since Qt reports a focus widget only for the active window.
        QCOMPARE(QApplication::focusWidget(), dialog.GetDlgItem(win::kIdOk));
        // Hiding and showing again must leave the single "init" in place.
        dialog.hide();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.events, QStringList{"init"});
    }

    void doModalInitialises() {
        LayerDialog dialog;
        QStringList seen;
        // DoModal blocks, so the click is queued beforehand and runs once the modal event loop
        // turns. `seen` is copied before the click, which proves that initialisation came before
        // the first input and not on the way out.
        QTimer::singleShot(0, &dialog, [&] {
            seen = dialog.events;
            QTest::mouseClick(dialog.GetDlgItem(win::kIdOk), Qt::LeftButton);
        });
        QCOMPARE(dialog.DoModal(), win::kIdOk);
        QCOMPARE(seen, QStringList{"init"});
        QCOMPARE(dialog.check, dialog.GetDlgItem(kCheck));
    }

    // Shown twice, so that a notification connected again would reach its
    // handler twice.
    void notificationsReachTheirHandlersOnce_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("result"); // 0: the dialog stays open
        QTest::newRow("the first entry of two") << "click GO" << QStringList{"go"} << 0;
        QTest::newRow("check box") << "click CHECK" << QStringList{"check"} << 0;
        QTest::newRow("list that notifies") << "select NOTIFYING" << QStringList{"select"} << 0;
        QTest::newRow("list that does not notify") << "select QUIET" << QStringList{} << 0;
        QTest::newRow("Close with an entry") << "click IDCANCEL" << QStringList{"close"} << 0;
        QTest::newRow("Esc with an entry") << "Esc" << QStringList{"close"} << 0;
        QTest::newRow("close box with an entry") << "close box" << QStringList{"close"} << 0;
        QTest::newRow("OK without an entry") << "click IDOK" << QStringList{} << win::kIdOk;
        QTest::newRow("Enter without an entry") << "Enter" << QStringList{} << win::kIdOk;
    }
    void notificationsReachTheirHandlersOnce() {
        QFETCH(QString, action);
        QFETCH(QStringList, events);
        QFETCH(int, result);
        LayerDialog dialog;
        dialog.show();
        dialog.hide();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Drops the "init" left by showing, so that what remains comes from the action.
        dialog.events.clear();
        // Takes what follows the first space: "click GO" gives "GO", the control's object name.
        // "Esc" gives an empty string, which its branch does not use.
        const QString name = action.section(QLatin1Char(' '), 1);
        if (action.startsWith(QStringLiteral("click "))) {
            // A check box reacts within its indicator and label, not over its whole width, so the
            // click goes near the top left corner instead of the centre.
            QTest::mouseClick(dialog.findChild<QWidget*>(name), Qt::LeftButton, {}, QPoint(6, 6));
        } else if (action.startsWith(QStringLiteral("select "))) {
            test::ClickRow(dialog.findChild<QListWidget*>(name), 1);
        } else if (action == QStringLiteral("Esc")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (action == QStringLiteral("Enter")) {
            // Sent to the check box, which has no use for Return, so the key passes up to the
            // dialog and presses the default button.
            QTest::keyClick(dialog.findChild<QWidget*>(QStringLiteral("CHECK")), Qt::Key_Return);
        } else {
            // The one action left is "close box"; close() sends the same close event as the
            // window's own box.
            dialog.close();
        }
        QCOMPARE(dialog.events, events);
        // A result of 0 stands for "still open", so visibility is derived from it and result() is
        // compared just for the cases that end the dialog.
        QCOMPARE(dialog.isVisible(), result == 0);
        if (result != 0) {
            QCOMPARE(dialog.result(), result);
        }
    }
};

QTEST_MAIN(DialogLayerTest)
#include "DialogLayerTest.moc"
