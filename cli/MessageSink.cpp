#include "MessageSink.h"

#include <ostream>

namespace varnoke::cli {
namespace {

constexpr const char* kProgram = "varnoke-convert";

} // namespace

MessageSink::MessageSink(std::ostream& err, int terminal) : err_(err), terminal_(terminal) {}

void MessageSink::Line(const std::string& text) {
    if (bar_) {
        bar_->Clear();
    }
    err_ << text << '\n';
    err_.flush();
}

void MessageSink::Show(const std::string& text) {
    Line(text);
}

void MessageSink::Note(const std::string& text) {
    Line(std::string(kProgram) + ": " + text);
}

void MessageSink::UsageError(const std::string& what) {
    Note(what);
    Line("Run with --help for more information.");
}

UserMessage MessageSink::AsUserMessage() {
    return [this](const std::string& text) { Show(text); };
}

void MessageSink::BeginProgress() {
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
