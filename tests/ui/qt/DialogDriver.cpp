// The driver's Qt side: mouse clicks and keys through Qt Test on the
// offscreen platform.
#include "DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include "QtDriver.h"
#include "resource.h"

namespace varnoke::test {
namespace {

// Turns the fixture's user actions into Qt events and reads the dialog's state straight from its
// widgets. Methods reach the window through WindowOf and a control through its id, which must name
// an existing control, as the pointer is used unchecked. Keys go to the application's focus
// widget, so the constructor first waits for the window to become active, and callers check ok
// before acting.
QtDialog& WindowOf(const DialogFixture& fixture) {
    return QtWindowOf(*fixture.dialog);
}

QListWidget* ListOf(const DialogFixture& fixture) {
    return qobject_cast<QListWidget*>(WindowOf(fixture).GetDlgItem(IDC_LIST_FIELDS));
}

} // namespace

// Scrolling comes first because visualItemRect follows the scroll position, and a hidden row's
// centre would lie outside the viewport. The click goes to the viewport, whose coordinates that
// rectangle uses.
void ClickRow(QListWidget* list, int row) {
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

bool BusyCursorShows() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

DialogFixture::DialogFixture() : dialog(std::make_unique<CVarnokeDlg>()) {
    QtDialog& window = QtWindowOf(*dialog);
    dialog->Create();
    window.activateWindow();
    // A constructor cannot use ASSERT_TRUE, so the outcome is kept for the test to assert. Without
    // a valid folder the wait is skipped.
    ok = dir.Valid() && QTest::qWaitForWindowActive(&window);
}

DialogFixture::~DialogFixture() = default;

std::string DialogFixture::Folder() const {
    return QFile::decodeName(QByteArray::fromStdString(dir.Dir())).toStdString();
}

bool DialogFixture::Open() const {
    return WindowOf(*this).isVisible();
}

void DialogFixture::Click(int id) const {
    QWidget* control = WindowOf(*this).GetDlgItem(id);
    // Blank space right of a short label does not toggle a check box, so the centre will not do
    // there. A box 120 pixels wide has its centre at x = 59 and is clicked at 6; one 8 wide keeps
    // its centre, 3.
    QPoint where = control->rect().center();
    // A check box or radio button: on its mark.
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
        where.setX(qMin(6, where.x()));
    }
    QTest::mouseClick(control, Qt::LeftButton, {}, where);
}

void DialogFixture::ClickRow(int row) const {
    test::ClickRow(ListOf(*this), row);
}

void DialogFixture::Type(int id, const std::string& text) const {
    auto* edit = qobject_cast<QLineEdit*>(WindowOf(*this).GetDlgItem(id));
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // One key per character, with its text, also where Latin-1 ends.
    for (const QChar c : QString::fromStdString(text)) {
        // The line edit inserts the event's text, so the key code does not matter. An "é" is two
        // UTF-8 bytes but one QChar, hence one key.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void DialogFixture::CloseBox() const {
    WindowOf(*this).close();
}

void DialogFixture::Press(Key key) const {
    Qt::Key qtKey = Qt::Key_Return;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    switch (key) {
    case Key::Return:
        break;
    case Key::KeypadEnter:
        qtKey = Qt::Key_Enter;
        modifiers = Qt::KeypadModifier;
        break;
    case Key::Escape:
        qtKey = Qt::Key_Escape;
        break;
    case Key::Tab:
        qtKey = Qt::Key_Tab;
        break;
    case Key::ShiftTab:
        qtKey = Qt::Key_Backtab;
        modifiers = Qt::ShiftModifier;
        break;
    case Key::Down:
        qtKey = Qt::Key_Down;
        break;
    case Key::F1:
        qtKey = Qt::Key_F1;
        break;
    }
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target != nullptr ? target : &WindowOf(*this), qtKey, modifiers);
}

void DialogFixture::Focus(int id) const {
    WindowOf(*this).GetDlgItem(id)->setFocus(Qt::TabFocusReason);
}

// Returns 0 when the focus is on none of the dialog's controls.
int DialogFixture::FocusId() const {
    const QWidget* focus = QApplication::focusWidget();
    for (const auto& [id, widget] : WindowOf(*this).Controls()) {
        if (widget == focus) {
            return id;
        }
    }
    return 0;
}

std::vector<std::string> DialogFixture::Rows() const {
    std::vector<std::string> rows;
    const QListWidget* list = ListOf(*this);
    for (int i = 0; i < list->count(); ++i) {
        rows.push_back(list->item(i)->text().toStdString());
    }
    return rows;
}

int DialogFixture::SelectedRow() const {
    const QListWidget* list = ListOf(*this);
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

// The current row is kept apart from the selection, so it can differ from SelectedRow; it is -1
// when there is none.
int DialogFixture::CaretRow() const {
    return ListOf(*this)->currentRow();
}

} // namespace varnoke::test
