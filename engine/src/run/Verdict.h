#pragma once

// How the run is to end, as each stage decides it: takes the stages'
// refusals, failures and cancels, hands Conversion::Run the outcome and the
// message to show. The first thing that decides it wins: what comes after
// it (a write failing on a set already doomed, a cancel after a read error)
// is not recorded.

#include <string>

#include <varnoke/engine.h>

namespace varnoke {

class Verdict {
public:
    bool Decided() const { return decided_; }
    // `message`: what the user is shown, or null for nothing; `detail`, when
    // given, is shown on a line of its own below the message.
    void Decide(RunOutcome outcome, const char* message, const std::string& detail = {}) {
        if (!Decided()) {
            decided_ = true;
            outcome_ = outcome;
            message_ = message;
            detail_ = detail;
        }
    }
    // Always false, so that a check returns what it decides. `detail`: the
    // file the refusal is about.
    bool Refuse(const char* text, const std::string& detail = {}) {
        Decide(RunOutcome::Refused, text, detail);
        return false;
    }
    bool Fail(const char* text, const std::string& detail = {}) {
        Decide(RunOutcome::Failed, text, detail);
        return false;
    }
    RunOutcome Outcome() const { return outcome_; }
    const char* Message() const { return message_; }
    const std::string& Detail() const { return detail_; }

    // What a refusal names: the line of the table it is about, and the file
    // that is refused because it exists.
    long refusalLine = 0;
    std::string existingFile;

private:
    bool decided_ = false;
    RunOutcome outcome_ = RunOutcome::Completed;
    const char* message_ = nullptr;
    std::string detail_;
};

} // namespace varnoke
