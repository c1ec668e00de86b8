// A dialog built from a dialog template, with the Windows dialog's manners:
// controls placed in dialog units of the dialog's font, tab order and groups
// from the template, control notifications routed through a message map,
// Enter as the OK command and Esc, "Close" and the close box as the Cancel
// command.
#pragma once

#include <functional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>

#include "DialogTemplate.h"
#include "WindowSystem.h"

class QAbstractButton;
class QListWidget;

namespace varnoke {

// Dialog base units of a font: the average width of the letters A to Z and
// a to z, rounded, and the font's height.
struct DialogBaseUnits {
    int cx = 0;
    int cy = 0;
};
DialogBaseUnits BaseUnitsOf(const QFont& font);

// number * numerator / denominator, rounded to the nearest integer.
int MulDiv(int number, int numerator, int denominator);

// A rectangle in dialog units as pixels: x and widths by cx / 4, y and
// heights by cy / 8, each value on its own.
QRect MapDialogRect(int x, int y, int cx, int cy, DialogBaseUnits units);

// The template's font: its face where installed, else a stand-in of the
// same kind, else the system's font; always at the template's size and
// weight. `hasFamily` says whether a font family is installed.
QFont ResolveDialogFont(const DialogTemplate& dialogTemplate,
                        const std::function<bool(const QString&)>& hasFamily);
QFont ResolveDialogFont(const DialogTemplate& dialogTemplate);

// The icon group `id` from the program's resources, in all its sizes.
QIcon LoadIconGroup(int id);

class CDialog : public QDialog {
    Q_OBJECT

public:
    explicit CDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);

    // Runs the dialog modally; win::kIdOk or win::kIdCancel, as it was ended.
    int DoModal();

    // The first control with `id`, or null.
    QWidget* GetDlgItem(int id) const;
    // Every control with its identifier, in the template's order.
    const std::vector<std::pair<int, QWidget*>>& Controls() const { return items_; }
    DialogBaseUnits BaseUnits() const { return baseUnits_; }

    // The first time the dialog is shown, by DoModal or show(), it is
    // initialised before it appears: the message map is connected,
    // OnInitDialog runs and, when it returns true, the focus goes to the
    // first tab stop.
    void setVisible(bool visible) override;

public slots:
    // Esc and the window's close box send win::kIdCancel.
    void reject() override;

protected:
    using Handler = void (CDialog::*)();
    // A message map's entry: notification `code` from control `id` goes to
    // `handler`.
    struct MessageMapEntry {
        int code;
        int id;
        Handler handler;
    };
    // An entry whose handler is a slot of the derived dialog.
    template <class Dialog>
    static constexpr MessageMapEntry MapEntry(int code, int id, void (Dialog::*handler)()) {
        static_assert(std::is_base_of_v<CDialog, Dialog>);
        return {code, id, static_cast<Handler>(handler)};
    }
    // The dialog's message map. Each control's notification is connected to
    // the handler of the first entry that names it, once, when the dialog is
    // initialised; win::kIdOk and win::kIdCancel without an entry go to OnOK
    // and OnCancel.
    virtual std::span<const MessageMapEntry> GetMessageMap() const { return {}; }

    // Binds the controls; true leaves the focus to the first tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange() {}
    bool UpdateData(bool saveAndValidate = true);

    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);

    // Binds `member` to the control `id` at the first exchange; a bound
    // member stays bound.
    template <class Control> void DDX_Control(int id, Control*& member) {
        if (member == nullptr) {
            member = qobject_cast<Control*>(GetDlgItem(id));
        }
        Q_ASSERT(member != nullptr);
    }

    // The list box's selected item (LB_GETCURSEL), win::kLbErr when none is
    // selected. The list's current item does not count: an item view makes
    // its first item current, unselected, when it takes the focus.
    static int GetCurSel(const QListWidget* list);
    // LB_RESETCONTENT and LB_ADDSTRING: the list's own changes, which are no
    // selection made by the user and send no notification.
    static void ResetContent(QListWidget* list);
    static void AddString(QListWidget* list, const QString& text);
    // BM_GETCHECK and BM_SETCHECK: setting a radio button's state leaves the
    // rest of its group alone, and no button sends a notification.
    static bool GetCheck(const QAbstractButton* button);
    static void SetCheck(QAbstractButton* button, bool checked);

private:
    // A control that notifies the dialog, with the code it sends.
    struct Notifier {
        int id;
        int code;
        QWidget* control;
    };

    void CreateControls(const DialogTemplate& dialogTemplate);
    QWidget* CreateControl(const ControlTemplate& control);
    QWidget* CreatePushButton(const ControlTemplate& control);
    QWidget* CreateGroupBox(const ControlTemplate& control);
    QWidget* CreateStaticText(const ControlTemplate& control);
    QWidget* CreateEdit(const ControlTemplate& control);
    QWidget* CreateListBox(const ControlTemplate& control);
    QWidget* CreateCheckBox(const ControlTemplate& control);
    QWidget* CreateRadioButton(const ControlTemplate& control);
    void SetDefaultButton(const DialogTemplate& dialogTemplate);

    void InitDialog();
    void ConnectMessageMap();
    // The handler of `code` from `id`: the message map's, else the default
    // command's, else null.
    Handler HandlerOf(int id, int code) const;

    DialogBaseUnits baseUnits_;
    std::vector<std::pair<int, QWidget*>> items_;
    std::vector<Notifier> notifiers_;
    bool initialised_ = false;
};

} // namespace varnoke
