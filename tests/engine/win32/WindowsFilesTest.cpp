// What the file layer does on Windows: a run's files are hidden temporaries
// marked for deletion until they are published, so a run ended by
// TerminateProcess leaves nothing; an older set put back is visible again;
// a table another program holds open for writing is read; a replacing
// rename over a file another program holds fails, naming it; reparse
// points are never followed; names compare case-blind; and paths may start
// with a drive or a share.
#include <set>
#include <string>

#include <windows.h>

#include "Child.h"
#include "System.h"
#include "TempDir.h"
#include "files/OutputSet.h"
#include "files/SysFile.h"
#include "files/win32/WidePath.h"

namespace varnoke::test {
namespace {

// The names in `folder` with their attributes, as the folder lists them
// (a file marked for deletion cannot be opened to ask).
std::set<std::pair<std::string, DWORD>> Entries(const std::string& folder) {
    std::set<std::pair<std::string, DWORD>> entries;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(sys::Wide(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return entries;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            entries.emplace(sys::Narrow(name), found.dwFileAttributes);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return entries;
}

class WindowsFilesTest : public TempDirTest {
protected:
    FileOps ops;
};

TEST_F(WindowsFilesTest, ARunEndedByTerminateProcessLeavesNothing) {
    Child child("run", dir);
    ASSERT_TRUE(child.Ready()) << "the child process did not make its files";
    // The run's six files are there, hidden, while it lives.
    int hidden = 0;
    for (const auto& [name, attributes] : Entries(dir)) {
        if (name != "ready") {
            EXPECT_TRUE(name.starts_with(".out.")) << name;
            hidden += (attributes & FILE_ATTRIBUTE_HIDDEN) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(hidden, 6);
    child.End();
    EXPECT_EQ(ListingOnceSettled(dir), std::set<std::string>{"ready"});
}

TEST_F(WindowsFilesTest, APublishedSetIsNoLongerHidden) {
    OutputSet set(Path("out"), ops);
    MakeAll(set);
    ASSERT_EQ(set.PublishSet(), OutputSet::Publication::Done);
    ASSERT_TRUE(set.PublishLog());
    const auto entries = Entries(dir);
    ASSERT_EQ(entries.size(), 6u);
    for (const auto& [name, attributes] : entries) {
        EXPECT_FALSE(name.starts_with(".")) << name;
        EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << name;
        EXPECT_NE(attributes & FILE_ATTRIBUTE_ARCHIVE, 0u) << name << ": as a file newly made";
    }
}

TEST_F(WindowsFilesTest, AnOlderSetPutBackIsNoLongerHidden) {
    const std::set<std::string> names = {"out.shp", "out.shx", "out.dbf", "out.cpg", "out.prj"};
    for (const std::string& name : names) {
        Write(name, "old " + name);
    }
    OutputSet set(Path("out"), ops);
    ASSERT_EQ(set.SetAsideOld(), OutputSet::SetAside::Done);
    for (const auto& [name, attributes] : Entries(dir)) {
        EXPECT_TRUE(name.starts_with(".")) << name;
        EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << name << ": while set aside";
    }
    set.RestoreOld();
    std::set<std::string> back;
    for (const auto& [name, attributes] : Entries(dir)) {
        back.insert(name);
        EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << name;
        EXPECT_EQ(Read(Path(name)), "old " + name);
    }
    EXPECT_EQ(back, names);
}

TEST_F(WindowsFilesTest, ATableAnotherProgramHoldsOpenForWritingIsRead) {
    const std::string table = Write("in.txt", "NAME\tX\na\t1\n");
    Child child("in.txt", dir);
    ASSERT_TRUE(child.Ready()) << "the child process did not open the table";
    sys::NativeFile file = sys::kNoFile;
    ASSERT_EQ(sys::OpenForReading(table, file), sys::Error::None);
    char bytes[64];
    std::size_t got = 0;
    EXPECT_EQ(sys::ReadAt(file, bytes, sizeof bytes, 0, got), sys::Error::None);
    EXPECT_EQ(std::string(bytes, got), "NAME\tX\na\t1\n");
    sys::Close(file);
}

TEST_F(WindowsFilesTest, AReplacingRenameOverAFileAnotherProgramHoldsFailsNamingIt) {
    Write("out.shx", "older");
    Child child("out.shx", dir);
    ASSERT_TRUE(child.Ready()) << "the child process did not open the .shx";
    {
        OutputSet set(Path("out"), ops);
        MakeAll(set);
        ASSERT_EQ(set.PublishSet(), OutputSet::Publication::Busy);
        EXPECT_EQ(set.BusyName(), Path("out.shx"));
    }
    // The .dbf it had taken is given back; the held file is as it was.
    EXPECT_EQ(Listing(), (std::set<std::string>{"out.shx", "ready"}));
    child.End();
    EXPECT_EQ(Read(Path("out.shx")), "older");
}

TEST_F(WindowsFilesTest, AReparsePointAtAnOutputNameIsNeverFollowed) {
    const std::string victim = Write("victim", "not to be written");
    if (!MakeSymlink(victim, Path("out.shx"))) {
        GTEST_SKIP() << Unsupported("MakeSymlink");
    }
    ASSERT_TRUE(MakeSymlink(Path("nowhere"), Path("gone.dbf")));
    EXPECT_EQ(sys::KindAt(Path("out.shx")), sys::NameKind::Other);
    EXPECT_EQ(sys::KindAt(Path("gone.dbf")), sys::NameKind::Other) << "a link that leads nowhere";
    {
        // A link at the .dbf counts as a set's file: nothing is taken.
        OutputSet set(Path("gone"), ops);
        MakeAll(set);
        EXPECT_EQ(set.PublishSet(), OutputSet::Publication::NameTaken);
    }
    {
        // A link at a replaced name is replaced itself.
        OutputSet set(Path("out"), ops);
        MakeAll(set);
        ASSERT_EQ(set.PublishSet(), OutputSet::Publication::Done);
    }
    EXPECT_EQ(Read(victim), "not to be written");
    EXPECT_EQ(Attributes(Path("out.shx")) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(Read(Path("out.shx")), Path("out.shx"));
}

TEST_F(WindowsFilesTest, NamesDifferingOnlyInLetterCaseAreOneName) {
    Write("OUT.DBF", "older");
    EXPECT_EQ(sys::KindAt(Path("out.dbf")), sys::NameKind::Other);
    {
        OutputSet set(Path("out"), ops);
        MakeAll(set);
        EXPECT_EQ(set.PublishSet(), OutputSet::Publication::NameTaken);
    }
    EXPECT_EQ(Listing(), std::set<std::string>{"OUT.DBF"});
    EXPECT_EQ(Read(Path("OUT.DBF")), "older");
}

TEST_F(WindowsFilesTest, PathsRelativeToADrivesFolderAndSharesTakeTheLongForm) {
    const std::string drive = dir.substr(0, 2);
    ASSERT_EQ(drive[1], ':') << dir;
    std::wstring folder = sys::LongPath(dir);
    EXPECT_TRUE(folder.starts_with(L"\\\\?\\" + sys::Wide(drive) + L"\\")) << dir;
    EXPECT_EQ(folder.find(L'/'), std::wstring::npos);
    EXPECT_EQ(sys::LongPath("\\\\server\\share\\gis\\wells"),
              L"\\\\?\\UNC\\server\\share\\gis\\wells");
    EXPECT_EQ(sys::LongPath("//server/share/wells"), L"\\\\?\\UNC\\server\\share\\wells");

    // "C:out" is out in the current folder of drive C.
    wchar_t here[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, here);
    ASSERT_TRUE(::SetCurrentDirectoryW(sys::Wide(dir).c_str()));
    EXPECT_EQ(sys::LongPath(drive + "wells"), folder + L"\\wells");
    {
        OutputSet set(drive + "out", ops);
        MakeAll(set);
        EXPECT_EQ(set.PublishSet(), OutputSet::Publication::Done);
    }
    ::SetCurrentDirectoryW(here);
    EXPECT_EQ(Listing(),
              (std::set<std::string>{"out.shp", "out.shx", "out.dbf", "out.cpg", "out.prj"}));
}

TEST_F(WindowsFilesTest, AKoreanNameIsWrittenAsItsCharacters) {
    const std::string base = Path("\xEC\x9A\xB0\xEB\xAC\xBC"); // 우물, "well"
    {
        OutputSet set(base, ops);
        MakeAll(set);
        ASSERT_EQ(set.PublishSet(), OutputSet::Publication::Done);
    }
    EXPECT_NE(::GetFileAttributesW((sys::LongPath(dir) + L"\\\uC6B0\uBB3C.shp").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

} // namespace
} // namespace varnoke::test
