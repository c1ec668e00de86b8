// A fresh temporary folder per test, removed with everything in it.
#pragma once

#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <varnoke/engine.h>

namespace varnoke {
// Outcomes by name in test messages.
void PrintTo(RunOutcome outcome, std::ostream* os);
} // namespace varnoke

namespace varnoke::test {

class TempDirTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // The path of `name` in the folder.
    std::string Path(std::string_view name) const;
    std::string Write(std::string_view name, std::string_view bytes) const;
    static std::string Read(const std::string& path);
    static bool Exists(const std::string& path);
    // The names in the folder, or in its subfolder `sub`.
    std::set<std::string> Listing(std::string_view sub = {}) const;

    // A user-message sink that records every text shown.
    UserMessage Recorder() {
        return [this](const std::string& text) { messages.push_back(text); };
    }

    std::string dir;
    std::vector<std::string> messages;
};

// Fields named after the header tokens with the given roles: "X" and "Y"
// mark coordinates, "S", "I", "F" exported String, Integer, Float columns,
// "-" a column that is not exported.
FieldList MakeFields(const std::vector<std::pair<std::string, std::string>>& columns);

} // namespace varnoke::test
