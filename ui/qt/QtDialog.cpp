/*
 * Builds a Qt dialog from a Windows-style dialog template and passes events between the widgets
 * and the CDialog that owns the window. The constructor resolves the font first, because the pixel
 * size of the window and of each control is derived from it. The creation functions then record
 * widgets by control id and note which of them send notifications. These are connected when the
 * dialog initialises, just before it is first shown. From then on user actions reach the owner as
 * OnCommand(id, code), and the owner reads and changes the controls through the same ids.
 */
#include "QtDialog.h"

#include <initializer_list>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "Dialog.h"

namespace varnoke {
namespace {

// Faces that stand in for a template's face where it is not installed: the
// same face under its other name, then a face of the same kind.
struct FontSubstitute {
    const char* face;
    std::initializer_list<const char*> standIns;
};
const FontSubstitute kFontSubstitutes[] = {
    {"굴림", {"Gulim", "Baekmuk Gulim"}},
    {"Gulim", {"굴림", "Baekmuk Gulim"}},
};

// CustomizeWindowHint turns off Qt's default title bar buttons, so the window has just those the
// template's style asks for.
Qt::WindowFlags WindowFlagsFor(std::uint32_t style) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    // The caption style is a mask of more than one bit, so all of them must be set; a plain
    // non-zero test would also accept a window that merely has a border.
    if ((style & win::kWsCaption) == win::kWsCaption) {
        flags |= Qt::WindowTitleHint;
    }
    // The minimise and maximise buttons count only together with the system menu, as in Windows;
    // without it their style bits have no effect.
    if (style & win::kWsSysMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & win::kWsMinimizeBox) {
            flags |= Qt::WindowMinimizeButtonHint;
        }
        if (style & win::kWsMaximizeBox) {
            flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    if (!(style & win::kWsThickFrame)) {
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    }
    return flags;
}

// A control without the tab stop style can still be focused by a click, but Tab passes it by.
Qt::FocusPolicy FocusPolicyFor(const ControlTemplate& control) {
    return (control.style & win::kWsTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
}

} // namespace

// The horizontal unit is the average width of the 52 letters, rounded to the nearest pixel by
// adding half of 52 before dividing. A total of 390 pixels, 7.5 per letter, gives 416 / 52 = 8,
// while 389 gives 415 / 52 = 7. The vertical unit is the font's height.
DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width + 26) / 52, metrics.height()};
}

QRect ToQRect(const PixelRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// `hasFamily` decides which faces count as installed, so the choice can be made without the real
// font database. For the face "Gulim" the candidates are "Gulim", "굴림" and "Baekmuk Gulim", in
// that order, and the first one present wins.
QFont ResolveDialogFont(const DialogTemplate& dialogTemplate,
                        const std::function<bool(const QString&)>& hasFamily) {
    const QString face = QString::fromUtf8(dialogTemplate.fontFace);
    QStringList candidates{face};
    for (const auto& substitute : kFontSubstitutes) {
        if (face == QString::fromUtf8(substitute.face)) {
            for (const char* standIn : substitute.standIns) {
                candidates << QString::fromUtf8(standIn);
            }
        }
    }
    // The system font is the fallback: if no candidate is installed its family stays, but the
    // template's size and weight are still applied below.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (const QString& family : candidates) {
        if (hasFamily(family)) {
            font.setFamilies({family});
            break;
        }
    }
    font.setPointSize(dialogTemplate.pointSize);
    // The weight is passed on without conversion, since Qt 6 and Windows use the same scale, with
    // 400 for normal and 700 for bold.
    font.setWeight(static_cast<QFont::Weight>(dialogTemplate.weight));
    font.setItalic(false);
    return font;
}

QFont ResolveDialogFont(const DialogTemplate& dialogTemplate) {
    return ResolveDialogFont(
        dialogTemplate, [](const QString& family) { return QFontDatabase::hasFamily(family); });
}

// Each file in the resource folder becomes one image of the icon, so Qt can pick the size that
// suits each use. Id 5 would read ":/icon/5"; a missing or empty folder gives a null icon.
QIcon LoadIconGroup(int id) {
    QIcon icon;
    const QDir group(QStringLiteral(":/icon/%1").arg(id));
    for (const QString& name : group.entryList(QDir::Files, QDir::Name)) {
        icon.addFile(group.filePath(name));
    }
    return icon;
}

namespace {

QString FromUtf8(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToUtf8(const QString& text) {
    return text.toUtf8().toStdString();
}

} // namespace

// The order of steps matters: the font gives the base units, the units give the window size and
// the controls' positions, and the default button can be looked up only once the controls exist.
// `owner` is kept by reference and must outlive the window.
QtDialog::QtDialog(const DialogTemplate& dialogTemplate, CDialog& owner)
    : QDialog(nullptr, WindowFlagsFor(dialogTemplate.style)), owner_(owner) {
    setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    if (dialogTemplate.style & win::kDsSetFont) {
        setFont(ResolveDialogFont(dialogTemplate));
    }
    baseUnits_ = BaseUnitsOf(font());
    // The template gives the client area; the window system adds the frame.
    setFixedSize(
        ToQRect(MapDialogRect(0, 0, dialogTemplate.cx, dialogTemplate.cy, baseUnits_)).size());
    CreateControls(dialogTemplate);
    SetDefaultButton(dialogTemplate);
}

int QtDialog::RunModal() {
    return exec();
}

// A hidden dialog is initialised here, as setVisible will not do it; a visible one is initialised
// on the way through show().
bool QtDialog::Open(bool visible) {
    if (visible) {
        show();
    } else if (!initialised_) {
        initialised_ = true;
        InitDialog();
    }
    return true;
}

void QtDialog::End(int result) {
    done(result);
}

// Returns the first control in template order when several share an id, and null when none has it.
QWidget* QtDialog::GetDlgItem(int id) const {
    for (const auto& [itemId, widget] : items_) {
        if (itemId == id) {
            return widget;
        }
    }
    return nullptr;
}

// Both exec() and show() come through here, so the owner fills the controls before the window
// appears. The flag is set before InitDialog runs, so a nested call cannot initialise twice, which
// would connect every notification twice.
void QtDialog::setVisible(bool visible) {
    if (visible && !initialised_) {
        initialised_ = true;
        InitDialog();
    }
    QDialog::setVisible(visible);
}

// Qt calls this for Esc and for the close box. It only sends the cancel command: the window stays
// open until the owner calls End, which uses done() and so does not come back here.
void QtDialog::reject() {
    owner_.OnCommand(win::kIdCancel, win::kBnClicked);
}

void QtDialog::InitDialog() {
    ConnectNotifications();
    // False means that the owner has placed the focus itself, so it is left where it is.
    if (!owner_.InitDialog()) {
        return;
    }
    // Otherwise the first enabled control in template order that Tab can reach gets the focus.
    for (const auto& item : items_) {
        QWidget* widget = item.second;
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()) {
            widget->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

// The notification code decides the cast: kBnClicked is recorded only for buttons, and the other
// code only for list boxes. A further kind of notification needs a branch of its own here.
void QtDialog::ConnectNotifications() {
    for (const Notifier& notifier : notifiers_) {
        const int id = notifier.id;
        const int code = notifier.code;
        if (code == win::kBnClicked) {
            // clicked comes after an automatic check box or radio button has
            // toggled itself.
            connect(static_cast<QAbstractButton*>(notifier.control), &QAbstractButton::clicked,
                    this, [this, id, code] { owner_.OnCommand(id, code); });
        } else {
            // Only the user's changes reach the dialog: the list's own
            // changes are made with its signals blocked.
            connect(static_cast<QListWidget*>(notifier.control), &QListWidget::itemSelectionChanged,
                    this, [this, id, code] { owner_.OnCommand(id, code); });
        }
    }
}

std::string QtDialog::GetText(int id) const {
    return ToUtf8(qobject_cast<const QLineEdit*>(GetDlgItem(id))->text());
}

void QtDialog::SetText(int id, const std::string& text) {
    qobject_cast<QLineEdit*>(GetDlgItem(id))->setText(FromUtf8(text));
}

// The control must already exist, so the owner calls this from its OnInitDialog or later.
void QtDialog::ConfirmText(int id) {
    QWidget* edit = GetDlgItem(id);
    confirming_.emplace_back(id, edit);
    edit->installEventFilter(this);
}

// Only key presses in the registered edit boxes are handled; the rest goes to QDialog. The command
// is sent even if the text has not changed, so the handler has to compare, as
// CVarnokeDlg::OnEnConfirmTxt does with the path loaded last.
bool QtDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    for (const auto& [id, edit] : confirming_) {
        if (edit != watched) {
            continue;
        }
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Enter on the numeric pad carries the keypad modifier and Shift+Tab carries Shift, so
        // these two are ignored. With Ctrl or Alt held the key does not confirm.
        const Qt::KeyboardModifiers modifiers =
            key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (modifiers != Qt::NoModifier) {
            break;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            owner_.OnCommand(id, kEnConfirm);
            return true; // the default button is not pressed
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            owner_.OnCommand(id, kEnConfirm);
            return false; // the focus moves on as ever
        }
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// CVarnokeDlg uses this row as an index into its fields, which holds only while the list keeps the
// order in which the names were added.
int QtDialog::GetCurSel(int id) const {
    const auto* list = qobject_cast<const QListWidget*>(GetDlgItem(id));
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? win::kLbErr : list->row(selected.front());
}

void QtDialog::ResetContent(int id) {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(id));
    // Clearing a list with a selection would otherwise send a selection change to the owner in the
    // middle of its reload. Only the list's own signals are blocked; its model still updates the
    // view.
    const QSignalBlocker quiet(list);
    list->clear();
}

void QtDialog::AddString(int id, const std::string& text) {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(id));
    const QSignalBlocker quiet(list);
    list->addItem(FromUtf8(text));
}

bool QtDialog::GetCheck(int id) const {
    return qobject_cast<const QAbstractButton*>(GetDlgItem(id))->isChecked();
}

// The caller must clear the other buttons of the group itself, as CVarnokeDlg does. setChecked
// does not emit clicked, so a change made here does not return to the owner as a command.
void QtDialog::SetCheck(int id, bool checked) {
    // Qt's exclusive group would clear the rest of it; the group is left
    // alone, as Windows leaves it.
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    // In an exclusive group Qt also refuses to uncheck the checked button, so without this step
    // SetCheck(id, false) could have no effect. Check boxes have no group and skip it.
    QButtonGroup* group = button->group();
    const bool exclusive = group != nullptr && group->exclusive();
    if (exclusive) {
        group->setExclusive(false);
    }
    button->setChecked(checked);
    if (exclusive) {
        group->setExclusive(true);
    }
}

void QtDialog::SetIcon(int id) {
    setWindowIcon(LoadIconGroup(id));
}

// Override cursors form a stack for the whole application, so each call needs one matching
// EndWork; WorkScope in the main dialog ensures this on every way out.
void QtDialog::BeginWork() {
    // No event is handled while the dialog works: its controls take no input.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtDialog::EndWork() {
    QApplication::restoreOverrideCursor();
}

// Widgets are created in template order, which also sets the tab order and the order of `items_`.
// All of them are children of the dialog, which deletes them; the lists here only point to them.
void QtDialog::CreateControls(const DialogTemplate& dialogTemplate) {
    QButtonGroup* radioGroup = nullptr;
    QWidget* previousTabStop = nullptr;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        // A group runs from a control with WS_GROUP up to the next one.
        if (control.style & win::kWsGroup) {
            radioGroup = nullptr;
        }
        QWidget* widget = CreateControl(control);
        widget->setObjectName(QString::fromUtf8(control.idName));
        widget->setFont(font());
        widget->setGeometry(
            ToQRect(MapDialogRect(control.x, control.y, control.cx, control.cy, baseUnits_)));
        if (control.kind == ControlKind::AutoRadioButton) {
            // The button group is made at the first radio button after a group start. If radio
            // buttons A, B and C are followed by D with the group style, A to C exclude each other
            // and D begins a new group.
            if (radioGroup == nullptr) {
                radioGroup = new QButtonGroup(this);
                radioGroup->setExclusive(true);
            }
            radioGroup->addButton(static_cast<QAbstractButton*>(widget));
        }
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previousTabStop != nullptr) {
                setTabOrder(previousTabStop, widget);
            }
            previousTabStop = widget;
        }
        items_.emplace_back(control.id, widget);
    }
}

QWidget* QtDialog::CreateControl(const ControlTemplate& control) {
    switch (control.kind) {
    case ControlKind::PushButton:
        return CreatePushButton(control);
    case ControlKind::GroupBox:
        return CreateGroupBox(control);
    case ControlKind::StaticText:
        return CreateStaticText(control);
    case ControlKind::Edit:
        return CreateEdit(control);
    case ControlKind::ListBox:
        return CreateListBox(control);
    case ControlKind::AutoCheckBox:
        return CreateCheckBox(control);
    case ControlKind::AutoRadioButton:
        return CreateRadioButton(control);
    }
    return CreateStaticText(control);
}

// The notifier is only recorded here; nothing is sent before ConnectNotifications has run.
QWidget* QtDialog::CreatePushButton(const ControlTemplate& control) {
    auto* button = new QPushButton(QString::fromUtf8(control.text), this);
    // A focused push button takes Enter itself.
    button->setAutoDefault(true);
    button->setFocusPolicy(FocusPolicyFor(control));
    notifiers_.push_back({control.id, win::kBnClicked, button});
    return button;
}

QWidget* QtDialog::CreateGroupBox(const ControlTemplate& control) {
    auto* box = new QGroupBox(QString::fromUtf8(control.text), this);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QWidget* QtDialog::CreateStaticText(const ControlTemplate& control) {
    auto* label = new QLabel(QString::fromUtf8(control.text), this);
    // Plain text keeps a label that contains markup characters from being shown as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

QWidget* QtDialog::CreateEdit(const ControlTemplate& control) {
    auto* edit = new QLineEdit(QString::fromUtf8(control.text), this);
    edit->setFrame((control.style & win::kWsBorder) != 0);
    edit->setFocusPolicy(FocusPolicyFor(control));
    return edit;
}

QWidget* QtDialog::CreateListBox(const ControlTemplate& control) {
    auto* list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting changes which row a name lands on, so a sorted list no longer matches the order of
    // the AddString calls.
    list->setSortingEnabled((control.style & win::kLbsSort) != 0);
    list->setVerticalScrollBarPolicy((control.style & win::kWsVScroll) ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy((control.style & win::kWsHScroll) ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
    if (!(control.style & win::kWsBorder)) {
        list->setFrameShape(QFrame::NoFrame);
    }
    list->setFocusPolicy(FocusPolicyFor(control));
    // Without the notify style the list can still be read with GetCurSel, but the owner is not
    // told of selection changes.
    if (control.style & win::kLbsNotify) {
        notifiers_.push_back({control.id, win::kLbnSelChange, list});
    }
    return list;
}

QWidget* QtDialog::CreateCheckBox(const ControlTemplate& control) {
    auto* box = new QCheckBox(QString::fromUtf8(control.text), this);
    box->setFocusPolicy(FocusPolicyFor(control));
    notifiers_.push_back({control.id, win::kBnClicked, box});
    return box;
}

QWidget* QtDialog::CreateRadioButton(const ControlTemplate& control) {
    auto* button = new QRadioButton(QString::fromUtf8(control.text), this);
    button->setAutoExclusive(false); // its group makes it exclusive
    button->setFocusPolicy(FocusPolicyFor(control));
    notifiers_.push_back({control.id, win::kBnClicked, button});
    return button;
}

// Must run after CreateControls, since it looks the button up by id. The first push button with
// the default style wins; if the resulting id belongs to no push button, no default is set.
void QtDialog::SetDefaultButton(const DialogTemplate& dialogTemplate) {
    // The default command is the one of the button with the default style,
    // else IDOK; Enter sends it wherever the focus is not on a push button.
    int defaultId = win::kIdOk;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        if (control.kind == ControlKind::PushButton && (control.style & win::kBsDefPushButton)) {
            defaultId = control.id;
            break;
        }
    }
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(defaultId))) {
        button->setDefault(true);
    }
}

// The cast is unchecked and relies on the window having been made by CreateDialogWindow.
QtDialog& QtWindowOf(const CDialog& dialog) {
    return static_cast<QtDialog&>(dialog.Window());
}

std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialogTemplate,
                                                 CDialog& dialog) {
    return std::make_unique<QtDialog>(dialogTemplate, dialog);
}

// Turns the UTF-8 text of a path box into the encoding Qt uses for file names on the platform. The
// result is for opening files; the text as shown is what the dialog keeps and compares.
std::string FileSystemPath(const std::string& shown) {
    return QFile::encodeName(FromUtf8(shown)).toStdString();
}

// Sets the organisation name for the whole application, which Qt's QSettings uses by default to
// decide where settings are stored.
void SetRegistryKey(const std::string& key) {
    QCoreApplication::setOrganizationName(FromUtf8(key));
}

} // namespace varnoke
