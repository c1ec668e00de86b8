#include <varnoke/engine.h>
#include <varnoke/paths.h>

#include <filesystem>
#include <tuple>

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

struct SplitCase {
    PathStyle style;
    std::string path;
    PathParts parts;
};

TEST(SplitPath, CutsBeforeTheLastComponentAndKeepsTheRootWhole) {
    const SplitCase cases[] = {
        {PathStyle::Posix, "/gis/wells", {"/gis", "wells"}},
        {PathStyle::Posix, "/wells", {"/", "wells"}},
        {PathStyle::Posix, "gis/wells", {"gis", "wells"}},
        {PathStyle::Posix, "wells", {".", "wells"}},
        {PathStyle::Posix, "gis/", {"gis", ""}},
        {PathStyle::Posix, "./", {".", ""}},
        // A backslash is a character of a name here.
        {PathStyle::Posix, "gis\\wells", {".", "gis\\wells"}},
        {PathStyle::Posix, "C:\\gis\\wells", {".", "C:\\gis\\wells"}},
        {PathStyle::Windows, "C:\\gis\\wells", {"C:\\gis", "wells"}},
        {PathStyle::Windows, "C:\\wells", {"C:\\", "wells"}},
        {PathStyle::Windows, "C:/gis/wells", {"C:/gis", "wells"}},
        // Relative to the drive's current folder.
        {PathStyle::Windows, "C:wells", {"C:", "wells"}},
        {PathStyle::Windows, "c:gis\\wells", {"c:gis", "wells"}},
        {PathStyle::Windows, "\\\\server\\share\\wells", {"\\\\server\\share\\", "wells"}},
        {PathStyle::Windows, "\\\\server\\share\\gis\\wells", {"\\\\server\\share\\gis", "wells"}},
        {PathStyle::Windows, "//server/share/wells", {"//server/share/", "wells"}},
        {PathStyle::Windows, "\\\\?\\C:\\wells", {"\\\\?\\C:\\", "wells"}},
        {PathStyle::Windows, "\\wells", {"\\", "wells"}},
        {PathStyle::Windows, "gis\\wells", {"gis", "wells"}},
        {PathStyle::Windows, "gis/wells", {"gis", "wells"}},
        {PathStyle::Windows, "wells", {".", "wells"}},
        {PathStyle::Windows, "gis\\", {"gis", ""}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(SplitPath(c.path, c.style), c.parts) << c.path;
    }
}

TEST(JoinPath, PutsOneSeparatorBetweenFolderAndLeaf) {
    const std::tuple<PathStyle, std::string, std::string> cases[] = {
        {PathStyle::Posix, "/gis", "/gis/wells"},
        {PathStyle::Posix, "/", "/wells"},
        {PathStyle::Posix, ".", "./wells"},
        {PathStyle::Windows, "C:\\gis", "C:\\gis\\wells"},
        {PathStyle::Windows, "C:\\", "C:\\wells"},
        {PathStyle::Windows, "C:", "C:wells"},
        {PathStyle::Windows, "C:/gis/", "C:/gis/wells"},
        {PathStyle::Windows, "\\\\server\\share\\", "\\\\server\\share\\wells"},
    };
    for (const auto& [style, folder, joined] : cases) {
        EXPECT_EQ(JoinPath(folder, "wells", style), joined) << folder;
    }
}

TEST_F(TempDirTest, FileExistsSeesFilesAndFolders) {
    EXPECT_TRUE(FileExists(Write("a.txt", "")));
    EXPECT_TRUE(FileExists(dir));
    EXPECT_FALSE(FileExists(Path("b.txt")));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(TempDirTest, RunConversionTakesPathsOfAnyLength) {
    // A path longer than PATH_MAX (4096 bytes): 40 folders of 100 bytes.
    std::string deep = dir;
    for (int i = 0; i < 40; ++i) {
        deep += "/" + std::string(100, static_cast<char>('a' + i % 26));
        ASSERT_TRUE(std::filesystem::create_directory(deep));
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
