/*
 * Sends each prompt either to a replaceable function or to the back end's window. Each kind of
 * prompt has one slot for the whole program, and an empty slot means the real window. The setters
 * write the same slots that ShowMessage, Ask and ChooseFile read, so a change counts from the next
 * prompt on.
 */
#include "Prompts.h"

#include <utility>

#include "PromptWindows.h"

namespace varnoke {
namespace {

// A static inside a function is built on first use, so a seam can be set even during the start-up
// of another source file.
Prompts::MessageSeam& MessageSeamSlot() {
    static Prompts::MessageSeam seam;
    return seam;
}

Prompts::QuestionSeam& QuestionSeamSlot() {
    static Prompts::QuestionSeam seam;
    return seam;
}

Prompts::FileDialogSeam& FileDialogSeamSlot() {
    static Prompts::FileDialogSeam seam;
    return seam;
}

} // namespace

// Joins labels only, not patterns; `chooser` must not be null.
std::string FileDialogRequest::Filter() const {
    std::string text;
    for (const FileFilter& filter : chooser->filters) {
        if (!text.empty()) {
            text += ";;";
        }
        text += filter.label;
    }
    return text;
}

void Prompts::ShowMessage(const CDialog* parent, const std::string& text) {
    if (const auto& seam = MessageSeamSlot()) {
        seam(parent, text);
        return;
    }
    prompts::ShowMessageBox(parent, text);
}

bool Prompts::Ask(const CDialog* parent, const std::string& question) {
    if (const auto& seam = QuestionSeamSlot()) {
        return seam(parent, question);
    }
    return prompts::AskYesNo(parent, question);
}

FileDialogAnswer Prompts::ChooseFile(const FileDialogRequest& request) {
    if (const auto& seam = FileDialogSeamSlot()) {
        return seam(request);
    }
    return prompts::ShowFileChooser(request);
}

void Prompts::SetMessageSeam(MessageSeam seam) {
    MessageSeamSlot() = std::move(seam);
}

void Prompts::SetQuestionSeam(QuestionSeam seam) {
    QuestionSeamSlot() = std::move(seam);
}

void Prompts::SetFileDialogSeam(FileDialogSeam seam) {
    FileDialogSeamSlot() = std::move(seam);
}

} // namespace varnoke
