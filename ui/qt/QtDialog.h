// The dialog layer's Qt back end: a CDialog's window as a QDialog with Qt
// Widgets for its controls, and the font and icon of the template as Qt
// finds them.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>

#include "Dialog.h"
#include "DialogTemplate.h"
#include "DialogWindow.h"

namespace varnoke {

DialogBaseUnits BaseUnitsOf(const QFont& font);

// The template's font: its face where installed, else a stand-in of the
// same kind, else the system's font; always at the template's size and
// weight. `hasFamily` says whether a font family is installed.
QFont ResolveDialogFont(const DialogTemplate& dialogTemplate,
                        const std::function<bool(const QString&)>& hasFamily);
QFont ResolveDialogFont(const DialogTemplate& dialogTemplate);

// The icon group `id` from the program's resources, in all its sizes.
QIcon LoadIconGroup(int id);

QRect ToQRect(const PixelRect& rect);

class QtDialog : public QDialog, public DialogWindow {
    Q_OBJECT

public:
    QtDialog(const DialogTemplate& dialogTemplate, CDialog& owner);

    // The first control with `id`, or null.
    QWidget* GetDlgItem(int id) const;
    // Every control with its identifier, in the template's order.
    const std::vector<std::pair<int, QWidget*>>& Controls() const { return items_; }
    DialogBaseUnits BaseUnits() const { return baseUnits_; }

    // The first time the dialog is shown, by DoModal or Create, it is
    // initialised before it appears: the message map takes effect,
    // OnInitDialog runs and, when it returns true, the focus goes to the
    // first tab stop.
    void setVisible(bool visible) override;

    int RunModal() override;
    bool Open(bool visible) override;
    void End(int result) override;
    bool HasControl(int id) const override { return GetDlgItem(id) != nullptr; }
    std::string GetText(int id) const override;
    void SetText(int id, const std::string& text) override;
    void ConfirmText(int id) override;
    int GetCurSel(int id) const override;
    void ResetContent(int id) override;
    void AddString(int id, const std::string& text) override;
    bool GetCheck(int id) const override;
    void SetCheck(int id, bool checked) override;
    void SetIcon(int id) override;
    void BeginWork() override;
    void KeepWindowAlive() override {}
    void EndWork() override;

protected:
    // Enter, Tab and Shift+Tab in an edit box that confirms its text.
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // Esc and the window's close box send win::kIdCancel.
    void reject() override;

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
    void ConnectNotifications();

    CDialog& owner_;
    DialogBaseUnits baseUnits_;
    std::vector<std::pair<int, QWidget*>> items_;
    std::vector<Notifier> notifiers_;
    std::vector<std::pair<int, QWidget*>> confirming_; // edit boxes that confirm their text
    bool initialised_ = false;
};

// The Qt window of `dialog`.
QtDialog& QtWindowOf(const CDialog& dialog);

} // namespace varnoke
