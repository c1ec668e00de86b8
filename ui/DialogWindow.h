// The back end of the dialog layer: the window of a CDialog and its
// controls, made by the window system the program is built for (ui/qt on
// Linux, ui/win32 on Windows). Controls are named by their identifiers and
// every text is UTF-8.
#pragma once

#include <memory>
#include <string>

#include "DialogTemplate.h"

namespace varnoke {

class CDialog;

class DialogWindow {
public:
    virtual ~DialogWindow() = default;

    // Shows the dialog and returns how it was ended (DoModal).
    virtual int RunModal() = 0;
    // Opens the dialog, shown or hidden, and returns at once.
    virtual bool Open(bool visible) = 0;
    // Ends the dialog with `result`.
    virtual void End(int result) = 0;

    virtual bool HasControl(int id) const = 0;
    virtual std::string GetText(int id) const = 0;
    virtual void SetText(int id, const std::string& text) = 0;
    // The edit box `id` confirms its text (CEdit::ConfirmText).
    virtual void ConfirmText(int id) = 0;
    virtual int GetCurSel(int id) const = 0;
    virtual void ResetContent(int id) = 0;
    virtual void AddString(int id, const std::string& text) = 0;
    virtual bool GetCheck(int id) const = 0;
    virtual void SetCheck(int id, bool checked) = 0;

    // The icon group `id` of the program's resources on the caption, the
    // task bar and the window switcher.
    virtual void SetIcon(int id) = 0;

    // While the dialog works (BeginWork up to EndWork): the busy cursor, and
    // no control takes the user's input. KeepWindowAlive, called now and
    // then during the work, lets the window paint itself, so that the
    // system never takes it for hung; it handles no input.
    virtual void BeginWork() = 0;
    virtual void KeepWindowAlive() = 0;
    virtual void EndWork() = 0;
};

// The window of `dialog`, with the controls of `dialogTemplate`; not yet
// shown. The dialog's InitDialog and OnCommand are called as it goes.
std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialogTemplate,
                                                 CDialog& dialog);

// The bytes the file system knows a path by, from the path as the user sees
// it (UTF-8), which is what the engine takes.
std::string FileSystemPath(const std::string& shown);

// Names the place of the program's settings (the organisation's name). The
// program keeps none.
void SetRegistryKey(const std::string& key);

} // namespace varnoke
