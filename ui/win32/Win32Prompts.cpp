// The message boxes and file choosers of the Windows back end: MessageBoxW,
// and the system's file dialogs (IFileOpenDialog, IFileSaveDialog).
#include <string>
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
    Interface** Out() { return &p_; }
    void** OutVoid() { return reinterpret_cast<void**>(&p_); }
    explicit operator bool() const { return p_ != nullptr; }

private:
    Interface* p_ = nullptr;
};

} // namespace

void ShowMessageBox(const CDialog* parent, const std::string& text) {
    MessageBoxW(OwnerOf(parent), win32::Widen(text).c_str(), Caption().c_str(), MB_OK);
}

bool AskYesNo(const CDialog* parent, const std::string& question) {
    return MessageBoxW(OwnerOf(parent), win32::Widen(question).c_str(), Caption().c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::string ShowFileChooser(const FileDialogRequest& request) {
    const FileChooser& chooser = *request.chooser;
    const bool save = chooser.kind == FileChooser::Kind::Save;
    ComRef<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IFileDialog, dialog.OutVoid()))) {
        return {};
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
    if (FAILED(dialog->Show(OwnerOf(request.parent)))) {
        return {}; // cancelled
    }
    ComRef<IShellItem> item;
    if (FAILED(dialog->GetResult(item.Out()))) {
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

} // namespace varnoke::prompts
