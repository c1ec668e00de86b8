/*
 * Gives each test its own folder: SetUp makes it, TearDown lets the TempFolder remove it, and the
 * helpers between them work on its path in `dir`.
 */
#include "FolderTest.h"

#include <filesystem>

namespace varnoke::test {

void FolderTest::SetUp() {
    folder_.emplace(prefix_);
    // A failure here leaves SetUp at once, and GoogleTest then skips the test's body.
    ASSERT_TRUE(folder_->Valid()) << "cannot make a temporary folder";
    dir = folder_->Dir();
}

void FolderTest::TearDown() {
    folder_.reset();
}

std::string FolderTest::Write(std::string_view name, std::string_view bytes) const {
    const std::string path = Path(name);
    EXPECT_TRUE(WriteFile(path, bytes)) << "cannot write " << path;
    return path;
}

void FolderTest::Empty() const {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
}

} // namespace varnoke::test
