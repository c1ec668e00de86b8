// The modal windows the dialog opens on top of itself: the user message (an
// OK-only message box), the question (a Yes/No box) and the file choosers.
// Each goes through a seam that tests and tools replace, so that they answer
// in the user's place and no window ever waits for a click.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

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

// A choice a file chooser carries beside the file name, on a row of its
// own under the file types, with its label before it: a list to pick one
// item from, or a line of text.
struct ChooserChoice {
    enum class Kind { List, Text };
    Kind kind = Kind::List;
    std::string label;              // "Cells"
    std::vector<std::string> items; // List: the items, as shown
    int selected = 0;               // List: the item picked, 0 the first
    std::string text;               // Text: the text

    bool operator==(const ChooserChoice&) const = default;
};

// What the user left in a file chooser: the chosen path (UTF-8; empty when
// the user cancelled) and the choices as they stood when the user accepted
// it (when cancelled: as the request gave them).
struct FileDialogAnswer {
    std::string path;
    std::vector<ChooserChoice> choices;
};

struct FileDialogRequest {
    const FileChooser* chooser = &kTxtChooser;
    const CDialog* parent = nullptr;
    // Shown in this order, each as it is given; the answer has them back.
    std::vector<ChooserChoice> choices;
    // Asked when the user accepts a file name, before the chooser closes:
    // an empty text lets it close; any other text is shown in a message box
    // over the chooser, which stays open for the user to mend the choice.
    // Unset: every answer is taken.
    std::function<std::string(const FileDialogAnswer& answer)> check;

    // The labels, "TXT Files (*.txt);;All Files (*.*)".
    std::string Filter() const;
};

class Prompts {
public:
    using MessageSeam = std::function<void(const CDialog* parent, const std::string& text)>;
    // True for Yes.
    using QuestionSeam = std::function<bool(const CDialog* parent, const std::string& question)>;
    // Returns what the user chose; an empty path when the user cancelled.
    // The request's check stands in the seam's care: an answer it refuses
    // is not returned.
    using FileDialogSeam = std::function<FileDialogAnswer(const FileDialogRequest& request)>;

    // A modal box with `text` (UTF-8) and an OK button only; returns when
    // the user has closed it.
    static void ShowMessage(const CDialog* parent, const std::string& text);

    // A modal box with `question`, Yes and No, No the default; true when the
    // user answered Yes.
    static bool Ask(const CDialog* parent, const std::string& question);

    // A modal file chooser with the request's choices; the chosen path
    // (UTF-8; empty when cancelled) and the choices the user left.
    static FileDialogAnswer ChooseFile(const FileDialogRequest& request);

    // While a seam is set, it answers instead of a window. An empty function
    // brings the windows back.
    static void SetMessageSeam(MessageSeam seam);
    static void SetQuestionSeam(QuestionSeam seam);
    static void SetFileDialogSeam(FileDialogSeam seam);
};

} // namespace varnoke
