/*
 * Every message ends in Show(), directly or by way of Note(), while the bar is present only
 * between BeginProgress() and EndProgress() and is left out entirely without a terminal.
 */
#include "MessageSink.h"

#include <ostream>

#include "ConvertCommand.h"

namespace varnoke::cli {

MessageSink::MessageSink(std::ostream& err, int terminal) : err_(err), terminal_(terminal) {}

void MessageSink::Show(const std::string& text) {
    if (bar_) {
        bar_->Clear();
    }
    err_ << text << '\n';
    err_.flush();
}

void MessageSink::Note(const std::string& text) {
    Show(std::string(kProgram) + ": " + text);
}

void MessageSink::UsageError(const std::string& what) {
    Note(what);
    Show("Run with --help for more information.");
}

UserMessage MessageSink::AsUserMessage() {
    // The returned function holds `this`, so the sink must outlive it.
    return [this](const std::string& text) { Show(text); };
}

void MessageSink::BeginProgress() {
    // A second call keeps the running bar and its start time.
    if (terminal_ >= 0 && !bar_) {
        bar_.emplace(err_, terminal_);
    }
}

void MessageSink::Progress(const ConversionProgress& progress) {
    if (bar_) {
        bar_->Update(progress);
    }
}

void MessageSink::EndProgress() {
    bar_.reset(); // the bar clears itself
}

} // namespace varnoke::cli
