/*
 * Checks path handling at two levels: StripExtension as a plain text function over a table of
 * paths, then FileExists and a whole RunConversion against a real temporary folder. The last test
 * builds a very deep folder first, because the run can only write its set and log there if the
 * folder exists.
 */
#include <varnoke/engine.h>
#include <varnoke/paths.h>

#include <filesystem>

#include "System.h"
#include "TempDir.h"

namespace varnoke::test {
namespace {

TEST(StripExtension, RemovesTheExtensionOfTheLastComponent) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\gis\\wells.shp", "C:\\gis\\wells"},
        {"C:\\data.old\\wells", "C:\\data.old\\wells"},
        {"/data.old/wells", "/data.old/wells"},
        {"/gis/wells.tar.shp", "/gis/wells.tar"},
        {"wells", "wells"},
        {"", ""},
        {"/gis/.shp", "/gis/"},
        {"/gis/wells.", "/gis/wells"},
        {"/gis/", "/gis/"},
        {std::string(5000, 'd') + "/wells.shp", std::string(5000, 'd') + "/wells"},
    };
    for (const auto& [path, base] : cases) {
        EXPECT_EQ(StripExtension(path), base) << path;
    }
}

TEST_F(TempDirTest, FileExistsSeesFilesAndFolders) {
    EXPECT_TRUE(FileExists(Write("a.txt", "")));
    EXPECT_TRUE(FileExists(dir));
    EXPECT_FALSE(FileExists(Path("b.txt")));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(TempDirTest, RunConversionTakesPathsOfAnyLength) {
    // A path longer than the system's usual limit (PATH_MAX, 4096 bytes, on
    // Linux: 40 folders of 100 bytes; MAX_PATH, 260, on Windows).
    std::string deep = dir;
    for (int i = 0; i < FoldersPastPathLimit(); ++i) {
        // Each level is made before the next, since its parent must exist. The letter wraps after
        // 26 levels.
        deep += "/" + std::string(100, static_cast<char>('a' + i % 26));
        ASSERT_TRUE(MakeFolder(deep));
    }
    const std::string input = Write("in.txt", "A\tX\na\t1\n");
    FieldList fields = MakeFields({{"A", "S"}, {"X", "X"}});
    const RunResult result = RunConversion(
        {.output = deep + "/wells.shp", .input = input, .fields = fields, .options = {}},
        Recorder());
    EXPECT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(result.logPath, deep + "/wells.LOG");
    EXPECT_TRUE(FileExists(deep + "/wells.dbf"));
}

} // namespace
} // namespace varnoke::test
