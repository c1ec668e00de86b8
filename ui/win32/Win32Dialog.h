// The dialog layer's Windows back end: a CDialog's window made by the
// system's dialog manager from the template, built at run time as an
// in-memory DLGTEMPLATEEX, with the system's own controls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "Dialog.h"
#include "DialogTemplate.h"
#include "DialogWindow.h"

namespace varnoke {

// The face the dialog is drawn in: the template's where it is installed
// (under its own or its English name), else the system's dialog font, "MS
// Shell Dlg", never whatever the font mapper would put in a missing face's
// place. `installed` says whether a face is installed.
std::wstring DialogFace(const DialogTemplate& dialogTemplate,
                        const std::function<bool(const std::wstring&)>& installed);
bool FaceInstalled(const std::wstring& face);

// While set, it answers FaceInstalled's question for the dialogs made
// after (tests); an empty function brings the system's answer back.
void SetFaceProbe(std::function<bool(const std::wstring&)> probe);

// The template as DLGTEMPLATEEX in `face`, shown (WS_VISIBLE as the
// template has it) or hidden.
std::vector<std::uint32_t> BuildDialogTemplate(const DialogTemplate& dialogTemplate,
                                               const std::wstring& face, bool visible);

class Win32Dialog : public DialogWindow {
public:
    Win32Dialog(const DialogTemplate& dialogTemplate, CDialog& owner);
    ~Win32Dialog() override;
    Win32Dialog(const Win32Dialog&) = delete;
    Win32Dialog& operator=(const Win32Dialog&) = delete;

    // The dialog's window while it is open, else null.
    HWND Handle() const { return hwnd_; }
    // The face the dialog was made with.
    const std::wstring& Face() const { return face_; }
    // The dialog's base units, as MapDialogRect gives them for a 4 × 8
    // rectangle.
    DialogBaseUnits BaseUnits() const;
    // True from BeginWork to EndWork.
    bool Working() const { return working_; }

    int RunModal() override;
    bool Open(bool visible) override;
    void End(int result) override;
    bool HasControl(int id) const override;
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
    void KeepWindowAlive() override;
    void EndWork() override;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The window procedure of an edit box that confirms its text, before
    // the edit box's own.
    static LRESULT CALLBACK ConfirmingEditProc(HWND edit, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    void CenterOnScreen();
    HWND Item(int id) const;
    void FitTexts();

    const DialogTemplate& template_;
    CDialog& owner_;
    std::wstring face_;
    HWND hwnd_ = nullptr;
    bool modal_ = false;
    bool working_ = false;
    HWND focusBeforeWork_ = nullptr;
    ULONGLONG lastAlive_ = 0;
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
};

// The Windows window of `dialog`; its handle is null while it is not open.
Win32Dialog& Win32WindowOf(const CDialog& dialog);

// The name SetRegistryKey was given.
const std::string& RegistryKey();

} // namespace varnoke
