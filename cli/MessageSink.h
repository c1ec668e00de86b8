// Everything varnoke-convert tells the user on standard error, and its
// progress display there, go through one sink: each message clears the
// progress bar first, and is flushed at once.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include <varnoke/engine.h>

#include "ProgressBar.h"

namespace varnoke::cli {

class MessageSink {
public:
    // Writes to `err`, whose descriptor is `terminal` when it is a terminal,
    // else -1.
    MessageSink(std::ostream& err, int terminal);
    MessageSink(const MessageSink&) = delete;
    MessageSink& operator=(const MessageSink&) = delete;

    // A message in its own words, on a line of its own: the engine's
    // ("Shp file is already exist."), or a path.
    void Show(const std::string& text);
    // The program's own remark, after its name: "varnoke-convert: TEXT".
    void Note(const std::string& text);
    // A wrong command line: the remark, and where to learn more.
    void UsageError(const std::string& what);
    // The sink as the engine's way to tell the user.
    UserMessage AsUserMessage();

    // Shows progress from now on, when standard error is a terminal.
    void BeginProgress();
    // True between BeginProgress() and EndProgress() on a terminal.
    bool ShowsProgress() const { return bar_.has_value(); }
    // Redraws the bar, if it shows.
    void Progress(const ConversionProgress& progress);
    // Removes the bar, if it shows.
    void EndProgress();

private:
    std::ostream& err_;
    int terminal_;
    std::optional<ProgressBar> bar_;
};

} // namespace varnoke::cli
