// A GoogleTest fixture with a fresh temporary folder per test, removed with
// everything in it after the test.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "Files.h"

namespace varnoke::test {

class FolderTest : public ::testing::Test {
public:
    explicit FolderTest(std::string_view prefix = "varnoke-test") : prefix_(prefix) {}

    void SetUp() override;
    void TearDown() override;

    // The path of `name` in the folder.
    std::string Path(std::string_view name) const { return dir + "/" + std::string(name); }
    // Writes `bytes` to `name` in the folder and returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const;
    // Removes everything in the folder, for the next case of a test that
    // runs several in it.
    void Empty() const;
    static std::string Read(const std::string& path) { return ReadFile(path); }
    static bool Exists(const std::string& path) { return test::Exists(path); }
    // The names in the folder, or in its subfolder `sub`.
    std::set<std::string> Listing(std::string_view sub = {}) const {
        return test::Listing(sub.empty() ? dir : Path(sub));
    }

    std::string dir;

private:
    std::string prefix_;
    std::optional<TempFolder> folder_;
};

} // namespace varnoke::test
