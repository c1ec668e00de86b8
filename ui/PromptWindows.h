// The windows behind Prompts, as the back end's window system makes them.
#pragma once

#include <string>

namespace varnoke {

class CDialog;
struct FileDialogRequest;

namespace prompts {

void ShowMessageBox(const CDialog* parent, const std::string& text);
bool AskYesNo(const CDialog* parent, const std::string& question);
std::string ShowFileChooser(const FileDialogRequest& request);

} // namespace prompts
} // namespace varnoke
