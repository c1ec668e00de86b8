// The parts of a path, in both styles whatever the system: drives,
// drive-relative paths and shares on Windows, '/' alone on POSIX systems.
#include <varnoke/paths.h>

#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace varnoke {

// Checks how a path is cut into folder and leaf and how the two are joined again. The style is
// passed with every call, so both sets of rules run on any system. The printer stands outside the
// test namespace, beside the type's own, where GoogleTest finds it by argument lookup and can show
// both parts of a failed comparison.
void PrintTo(const PathParts& parts, std::ostream* os) {
    *os << "{\"" << parts.folder << "\", \"" << parts.leaf << "\"}";
}

namespace test {
namespace {

struct SplitCase {
    PathStyle style;
    std::string path;
    PathParts parts;
};

TEST(SplitPath, CutsBeforeTheLastComponentAndKeepsTheRootWhole) {
    // A folder loses its trailing separator unless that separator is part of the root:
    // "/gis/wells" gives "/gis", but "/wells" gives "/". "C:" and "C:\" stay distinct, as they
    // name different folders. A path without a folder gets ".", and one ending in a separator gets
    // an empty leaf.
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
    // The leaf is "wells" throughout. A separator is added only where needed: "C:/gis/" already
    // ends in one, and "C:" takes none because "C:\wells" would be another place. Joining does not
    // always restore the text that was split: "wells" splits to ".", which joins to "./wells".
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

} // namespace
} // namespace test
} // namespace varnoke
