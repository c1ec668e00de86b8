// A dialog built from a dialog template, with the Windows dialog's manners:
// controls placed in dialog units of the dialog's font, tab order and groups
// from the template, control notifications routed through a message map,
// Enter as the OK command and Esc, "Close" and the close box as the Cancel
// command.
#pragma once

#include <functional>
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

public slots:
    // Esc and the window's close box send win::kIdCancel.
    void reject() override;

protected:
    // Initialises the dialog (WM_INITDIALOG). A derived dialog calls it as
    // the last step of its constructor; the controls exist from then on.
    void InitDialog();
    // Binds the controls; true leaves the focus to the first tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange() {}
    bool UpdateData(bool saveAndValidate = true);

    // The message map: calls the handler of `code` from control `id` and
    // returns true, or returns false when the map has no entry for it.
    virtual bool OnCmdMsg(int id, int code) = 0;
    // win::kIdOk and win::kIdCancel where the message map does not handle them.
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);

    template <class Control> void DDX_Control(int id, Control*& member) {
        member = qobject_cast<Control*>(GetDlgItem(id));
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
    void CreateControls(const DialogTemplate& dialogTemplate);
    QWidget* CreateControl(const ControlTemplate& control);
    QWidget* CreatePushButton(const ControlTemplate& control);
    QWidget* CreateGroupBox(const ControlTemplate& control);
    QWidget* CreateStaticText(const ControlTemplate& control);
    QWidget* CreateEdit(const ControlTemplate& control);
    QWidget* CreateListBox(const ControlTemplate& control);
    QWidget* CreateCheckBox(const ControlTemplate& control);
    QWidget* CreateRadioButton(const ControlTemplate& control);
    void NotifyClicked(QAbstractButton* button, int id);
    void SetDefaultButton(const DialogTemplate& dialogTemplate);

    // Routes WM_COMMAND: the message map first, then the default commands.
    void OnCommand(int id, int code);

    DialogBaseUnits baseUnits_;
    std::vector<std::pair<int, QWidget*>> items_;
};

} // namespace varnoke
