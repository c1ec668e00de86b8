// A small file read whole: its bytes, or why not, and never a wait on a
// FIFO.
#include <varnoke/files.h>

#include <filesystem>
#include <string>

#include "System.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

// The limit is inclusive: with 100, a file of 100 bytes comes back whole, while 101 bytes give
// TooLarge and no content rather than the first 100. An empty file is a success, and a CR LF line
// ending must come back unchanged.
TEST_F(TempDirTest, ReadSmallFileReadsUpToTheLimitAndSaysWhyNot) {
    std::filesystem::create_directory(Path("folder"));
    const struct {
        std::string path;
        std::size_t limit;
        SmallFileError error;
        std::string content;
    } cases[] = {
        {Write("crs.prj", "GEOGCS[\"x\"]\r\n"), 100, SmallFileError::None, "GEOGCS[\"x\"]\r\n"},
        {Write("empty.prj", ""), 100, SmallFileError::None, ""},
        {Write("full.prj", std::string(100, 'a')), 100, SmallFileError::None,
         std::string(100, 'a')},
        {Write("over.prj", std::string(101, 'a')), 100, SmallFileError::TooLarge, ""},
        {Path("missing.prj"), 100, SmallFileError::NotFound, ""},
        {Path("folder"), 100, SmallFileError::Folder, ""},
    };
    for (const auto& c : cases) {
        const SmallFile file = ReadSmallFile(c.path, c.limit);
        EXPECT_EQ(file.error, c.error) << c.path;
        EXPECT_EQ(file.content, c.content) << c.path;
        // Even the failing cases leave `reason` empty; `error` alone tells them apart.
        EXPECT_EQ(file.reason, "") << c.path;
    }
}

// Nothing opens the FIFO for writing, so a plain blocking open for reading would hang this test
// instead of failing it.
TEST_F(TempDirTest, ReadSmallFileRefusesAFifoWithoutWaiting) {
    const std::string fifo = Path("pipe.prj");
    if (!MakeFifo(fifo)) {
        GTEST_SKIP() << Unsupported("MakeFifo");
    }
    EXPECT_EQ(ReadSmallFile(fifo, 100).error, SmallFileError::NotRegular);
}

TEST_F(TempDirTest, ReadSmallFileGivesTheSystemsReasonForAnUnreadableFile) {
    const std::string path = Write("locked.prj", "x");
    if (RunningAsRoot()) {
        GTEST_SKIP() << "running as root: a file without read permission is still readable";
    }
    if (!SetMode(path, 0)) {
        GTEST_SKIP() << Unsupported("SetMode");
    }
    const SmallFile file = ReadSmallFile(path, 100);
    // The result is already held in `file`, so the mode can be put back before the checks, whose
    // outcome then cannot leave the file locked.
    SetMode(path, 0644);
    EXPECT_EQ(file.error, SmallFileError::Unreadable);
    EXPECT_EQ(file.reason, "Permission denied");
}

} // namespace
} // namespace varnoke::test
