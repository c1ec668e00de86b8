// The modal windows the dialog opens on top of itself: the user message (an
// OK-only message box), the question (a Yes/No box) and the file choosers.
// Each goes through a seam that tests and tools replace, so that they answer
// in the user's place and no window ever waits for a click.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace varnoke {

class CDialog;

// One entry of a file chooser's list of file types: its label and the
// patterns it shows ("*.txt"; "*.*" is every file, also one without a dot).
struct FileFilter {
    const char* label;
    const char* pattern;
};

// What a file chooser is, the same on every window system: the kind, the
// file types (the first one shown at first) and whether a save asks before
// it accepts the name of an existing file. Neither adds an extension to a
// name typed without one, and neither changes the program's current folder.
struct FileChooser {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::span<const FileFilter> filters;
    bool askBeforeOverwrite = false;
};

inline constexpr FileFilter kTxtFilters[] = {
    {"TXT Files (*.txt)", "*.txt"},
    {"All Files (*.*)", "*.*"},
};
inline constexpr FileFilter kShpFilters[] = {
    {"SHP Files (*.shp)", "*.shp"},
    {"All Files (*.*)", "*.*"},
};
inline constexpr FileChooser kTxtChooser{FileChooser::Kind::Open, kTxtFilters, false};
inline constexpr FileChooser kShpChooser{FileChooser::Kind::Save, kShpFilters, true};

struct FileDialogRequest {
    const FileChooser* chooser = &kTxtChooser;
    const CDialog* parent = nullptr;

    // The labels, "TXT Files (*.txt);;All Files (*.*)".
    std::string Filter() const;
};

class Prompts {
public:
    using MessageSeam = std::function<void(const CDialog* parent, const std::string& text)>;
    // True for Yes.
    using QuestionSeam = std::function<bool(const CDialog* parent, const std::string& question)>;
    // Returns the chosen path, or an empty string when the user cancelled.
    using FileDialogSeam = std::function<std::string(const FileDialogRequest& request)>;

    // A modal box with `text` (UTF-8) and an OK button only; returns when
    // the user has closed it.
    static void ShowMessage(const CDialog* parent, const std::string& text);

    // A modal box with `question`, Yes and No, No the default; true when the
    // user answered Yes.
    static bool Ask(const CDialog* parent, const std::string& question);

    // A modal file chooser; the chosen path (UTF-8), or empty when cancelled.
    static std::string ChooseFile(const FileDialogRequest& request);

    // While a seam is set, it answers instead of a window. An empty function
    // brings the windows back.
    static void SetMessageSeam(MessageSeam seam);
    static void SetQuestionSeam(QuestionSeam seam);
    static void SetFileDialogSeam(FileDialogSeam seam);
};

} // namespace varnoke
