// The modal windows the dialog opens on top of itself: the user message (an
// OK-only message box) and the file choosers. Each goes through a seam that
// tests and tools replace, so that they answer in the user's place and no
// window ever waits for a click.
#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace varnoke {

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString filter; // "Label (pattern);;Label (pattern)", the first one shown
    QWidget* parent = nullptr;
};

class Prompts {
public:
    using MessageSeam = std::function<void(QWidget* parent, const QString& text)>;
    // Returns the chosen path, or an empty string when the user cancelled.
    using FileDialogSeam = std::function<QString(const FileDialogRequest& request)>;

    // A modal box with `text` and an OK button only; returns when the user
    // has closed it.
    static void ShowMessage(QWidget* parent, const QString& text);

    // A modal file chooser; the chosen path, or empty when cancelled. A save
    // chooser asks before it accepts the name of an existing file.
    static QString ChooseFile(const FileDialogRequest& request);

    // While a seam is set, it answers instead of a window. An empty function
    // brings the windows back.
    static void SetMessageSeam(MessageSeam seam);
    static void SetFileDialogSeam(FileDialogSeam seam);
};

} // namespace varnoke
