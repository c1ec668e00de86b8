// The windows behind Prompts, as the back end's window system makes them.
#pragma once

#include <string>

namespace varnoke {

class CDialog;
struct FileDialogAnswer;
struct FileDialogRequest;

namespace prompts {

void ShowMessageBox(const CDialog* parent, const std::string& text);
bool AskYesNo(const CDialog* parent, const std::string& question);
// The chooser with the request's choices, each read back as the user left
// it when the user accepts a name (also where the window system forgets
// them once the chooser has closed), the request's check asked then.
FileDialogAnswer ShowFileChooser(const FileDialogRequest& request);

} // namespace prompts
} // namespace varnoke
