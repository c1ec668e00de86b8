// The windows behind Prompts, as the back end's window system makes them.
#pragma once

#include <string>

#include "Prompts.h"

namespace varnoke::prompts {

void ShowMessageBox(const CDialog* parent, const std::string& text);
bool AskYesNo(const CDialog* parent, const std::string& question);
std::string ShowFileChooser(const FileDialogRequest& request);

} // namespace varnoke::prompts
