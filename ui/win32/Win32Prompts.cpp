// The message boxes and file choosers of the Windows back end: MessageBoxW,
// and the system's file dialogs (IFileOpenDialog, IFileSaveDialog) with the
// request's choices added through IFileDialogCustomize.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include <shobjidl.h>

#include "PromptWindows.h"
#include "Prompts.h"
#include "Wide.h"
#include "Win32Dialog.h"

namespace varnoke::prompts {
namespace {

HWND OwnerOf(const CDialog* dialog) {
    return dialog != nullptr ? Win32WindowOf(*dialog).Handle() : nullptr;
}

// The boxes' caption: the program's name, as its file is named.
std::wstring Caption() {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), MAX_PATH);
    path.resize(length);
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

// A COM interface held for as long as the object lives.
template <class Interface> class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (p_ != nullptr) {
            p_->Release();
        }
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    Interface* operator->() const { return p_; }
    Interface* Get() const { return p_; }
    Interface** Out() { return &p_; }
    void** OutVoid() { return reinterpret_cast<void**>(&p_); }
    explicit operator bool() const { return p_ != nullptr; }

private:
    Interface* p_ = nullptr;
};

// The custom controls of choice i: its visual group (which shows the label)
// and the combo box or edit box in it. An item's identifier is its index
// plus one.
DWORD GroupId(std::size_t i) {
    return static_cast<DWORD>(1000 + 2 * i);
}
DWORD ControlId(std::size_t i) {
    return static_cast<DWORD>(1001 + 2 * i);
}

void AddChoices(IFileDialogCustomize& customize, const std::vector<ChooserChoice>& choices) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const ChooserChoice& choice = choices[i];
        customize.StartVisualGroup(GroupId(i), win32::Widen(choice.label + ":").c_str());
        if (choice.kind == ChooserChoice::Kind::List) {
            customize.AddComboBox(ControlId(i));
            for (std::size_t item = 0; item < choice.items.size(); ++item) {
                customize.AddControlItem(ControlId(i), static_cast<DWORD>(item + 1),
                                         win32::Widen(choice.items[item]).c_str());
            }
            customize.SetSelectedControlItem(ControlId(i), static_cast<DWORD>(choice.selected + 1));
        } else {
            customize.AddEditBox(ControlId(i), win32::Widen(choice.text).c_str());
        }
        customize.EndVisualGroup();
    }
}

// The choices as the dialog shows them now. Read while the dialog is open:
// once Show has returned, Wine reads every combo box back as its first item.
std::vector<ChooserChoice> ReadChoices(IFileDialogCustomize& customize,
                                       std::vector<ChooserChoice> choices) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
        ChooserChoice& choice = choices[i];
        if (choice.kind == ChooserChoice::Kind::List) {
            DWORD item = 0;
            if (SUCCEEDED(customize.GetSelectedControlItem(ControlId(i), &item)) && item >= 1 &&
                item <= choice.items.size()) {
                choice.selected = static_cast<int>(item - 1);
            }
        } else {
            WCHAR* text = nullptr;
            if (SUCCEEDED(customize.GetEditBoxText(ControlId(i), &text)) && text != nullptr) {
                choice.text = win32::Narrow(text);
                CoTaskMemFree(text);
            }
        }
    }
    return choices;
}

// The chosen file's path; empty when the dialog has none.
std::string ResultPath(IFileDialog& dialog) {
    ComRef<IShellItem> item;
    if (FAILED(dialog.GetResult(item.Out()))) {
        return {};
    }
    PWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        return {};
    }
    std::string chosen = win32::Narrow(path);
    CoTaskMemFree(path);
    return chosen;
}

// Reads the answer when the user accepts a name, and asks the request's
// check then: a refusal is shown over the dialog, which stays open. Lives
// on the stack for one Show; its count of references is kept for COM only.
class ChoiceEvents final : public IFileDialogEvents {
public:
    ChoiceEvents(const FileDialogRequest& request, IFileDialogCustomize* customize)
        : request_(request), customize_(customize) {}

    // Whether a name was accepted, and the answer it made.
    bool accepted = false;
    FileDialogAnswer answer;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IFileDialogEvents) {
            *object = static_cast<IFileDialogEvents*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }

    HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog* dialog) override {
        FileDialogAnswer read{ResultPath(*dialog), request_.choices};
        if (customize_ != nullptr) {
            read.choices = ReadChoices(*customize_, request_.choices);
        }
        if (request_.check) {
            const std::string refusal = request_.check(read);
            if (!refusal.empty()) {
                HWND window = nullptr;
                ComRef<IOleWindow> ole;
                if (SUCCEEDED(dialog->QueryInterface(IID_IOleWindow, ole.OutVoid()))) {
                    ole->GetWindow(&window);
                }
                MessageBoxW(window, win32::Widen(refusal).c_str(), Caption().c_str(), MB_OK);
                return S_FALSE; // the dialog stays open
            }
        }
        answer = std::move(read);
        accepted = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog*, IShellItem*,
                                               FDE_SHAREVIOLATION_RESPONSE* response) override {
        *response = FDESVR_DEFAULT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*,
                                          FDE_OVERWRITE_RESPONSE* response) override {
        *response = FDEOR_DEFAULT;
        return S_OK;
    }

private:
    const FileDialogRequest& request_;
    IFileDialogCustomize* customize_;
    ULONG references_ = 1;
};

} // namespace

void ShowMessageBox(const CDialog* parent, const std::string& text) {
    MessageBoxW(OwnerOf(parent), win32::Widen(text).c_str(), Caption().c_str(), MB_OK);
}

bool AskYesNo(const CDialog* parent, const std::string& question) {
    return MessageBoxW(OwnerOf(parent), win32::Widen(question).c_str(), Caption().c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

FileDialogAnswer ShowFileChooser(const FileDialogRequest& request) {
    const FileChooser& chooser = *request.chooser;
    const bool save = chooser.kind == FileChooser::Kind::Save;
    ComRef<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IFileDialog, dialog.OutVoid()))) {
        return {{}, request.choices};
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Paths of the file system only, and the process's current folder left
    // as it is.
    options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | FOS_PATHMUSTEXIST;
    if (save) {
        if (chooser.askBeforeOverwrite) {
            options |= FOS_OVERWRITEPROMPT;
        } else {
            options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_OVERWRITEPROMPT);
        }
    } else {
        options |= FOS_FILEMUSTEXIST;
    }
    dialog->SetOptions(options);
    std::vector<std::wstring> texts;
    texts.reserve(chooser.filters.size() * 2);
    std::vector<COMDLG_FILTERSPEC> types;
    for (const FileFilter& filter : chooser.filters) {
        texts.push_back(win32::Widen(filter.label));
        const wchar_t* label = texts.back().c_str();
        texts.push_back(win32::Widen(filter.pattern));
        types.push_back({label, texts.back().c_str()});
    }
    dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
    dialog->SetFileTypeIndex(1);
    // No SetDefaultExtension: a name typed without an extension stays so.
    ComRef<IFileDialogCustomize> customize;
    if (!request.choices.empty() &&
        SUCCEEDED(dialog->QueryInterface(IID_IFileDialogCustomize, customize.OutVoid()))) {
        AddChoices(*customize.Get(), request.choices);
    }
    ChoiceEvents events(request, customize.Get());
    DWORD cookie = 0;
    const bool advised = SUCCEEDED(dialog->Advise(&events, &cookie));
    const bool shown = SUCCEEDED(dialog->Show(OwnerOf(request.parent)));
    if (advised) {
        dialog->Unadvise(cookie);
    }
    if (!shown) {
        return {{}, request.choices}; // cancelled
    }
    if (events.accepted) {
        return std::move(events.answer);
    }
    // No events were told: the path as the dialog keeps it, the choices as
    // they were given.
    FileDialogAnswer answer{ResultPath(*dialog.Get()), request.choices};
    if (request.check) {
        if (const std::string refusal = request.check(answer); !refusal.empty()) {
            ShowMessageBox(request.parent, refusal);
            return {{}, request.choices};
        }
    }
    return answer;
}

} // namespace varnoke::prompts
