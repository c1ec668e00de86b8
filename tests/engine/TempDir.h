// The engine's tests: a fresh temporary folder per test, removed with
// everything in it, and the messages a run shows.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <varnoke/engine.h>

#include "FolderTest.h"

namespace varnoke {
// Outcomes by name in test messages.
void PrintTo(RunOutcome outcome, std::ostream* os);
} // namespace varnoke

namespace varnoke::test {

class TempDirTest : public FolderTest {
public:
    // A user-message sink that records every text shown.
    UserMessage Recorder() {
        return [this](const std::string& text) { messages.push_back(text); };
    }

    std::vector<std::string> messages;
};

// Fields named after the header tokens with the given roles: "X" and "Y"
// mark coordinates, "S", "I", "F" exported String, Integer, Float columns,
// "-" a column that is not exported.
FieldList MakeFields(const std::vector<std::pair<std::string, std::string>>& columns);

} // namespace varnoke::test
