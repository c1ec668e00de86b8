// What the file layer does on Windows: a run's files are hidden temporaries
// marked for deletion until they are published, so a run ended by
// TerminateProcess leaves nothing; a table another program holds open for
// writing is read; a replacing rename over a file another program holds
// fails, naming it; reparse points are never followed; names compare
// case-blind; and paths may start with a drive or a share.
#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <windows.h>

#include "OutputSet.h"
#include "SysFile.h"
#include "TempDir.h"
#include "win32/WidePath.h"

namespace varnoke::test {
namespace {

constexpr SetFile kAll[] = {SetFile::Shp, SetFile::Shx, SetFile::Dbf,
                            SetFile::Cpg, SetFile::Prj, SetFile::Log};
constexpr const char* kChildVariable = "VARNOKE_TEST_CHILD";

void MakeAll(OutputSet& set) {
    for (const SetFile file : kAll) {
        const sys::NativeFile fd = set.Make(file);
        ASSERT_NE(fd, sys::kNoFile) << set.Name(file);
        const std::string& name = set.Name(file);
        ASSERT_TRUE(sys::WriteFully(fd, name.data(), name.size(), 0)) << name;
    }
}

DWORD Attributes(const std::string& path) {
    return ::GetFileAttributesW(sys::Wide(path).c_str());
}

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

// This test program started again as a child process that does `mode` in
// `folder` (see WindowsChild.Serves), and ended by TerminateProcess when
// the test is done with it.
class Child {
public:
    Child(const std::string& mode, const std::string& folder) : ready_(folder + "/ready") {
        wchar_t program[MAX_PATH];
        ::GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring command =
            L"\"" + std::wstring(program) + L"\" --gtest_filter=WindowsChild.Serves";
        ::SetEnvironmentVariableW(sys::Wide(kChildVariable).c_str(),
                                  sys::Wide(mode + "|" + folder).c_str());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = ::CreateProcessW(program, command.data(), nullptr, nullptr, FALSE,
                                    CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process_) != 0;
        ::SetEnvironmentVariableW(sys::Wide(kChildVariable).c_str(), nullptr);
    }
    ~Child() { End(); }

    // True once the child has done what it was started for.
    bool Ready() const {
        for (int waited = 0; started_ && waited < 600; ++waited) {
            if (Attributes(ready_) != INVALID_FILE_ATTRIBUTES) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Ends the child as Task Manager would, and waits until it is gone.
    void End() {
        if (started_) {
            ::TerminateProcess(process_.hProcess, 1);
            ::WaitForSingleObject(process_.hProcess, 30000);
            ::CloseHandle(process_.hProcess);
            ::CloseHandle(process_.hThread);
            started_ = false;
        }
    }

private:
    std::string ready_;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// The child's side of Child: never runs on its own.
TEST(WindowsChild, Serves) {
    char value[4096];
    const DWORD length = ::GetEnvironmentVariableA(kChildVariable, value, sizeof value);
    if (length == 0 || length >= sizeof value) {
        GTEST_SKIP() << "runs only as the child process the Windows file tests start";
    }
    const std::string spec(value, length);
    const std::string mode = spec.substr(0, spec.find('|'));
    const std::string folder = spec.substr(spec.find('|') + 1);
    FileOps ops;
    OutputSet set(folder + "/out", ops);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (mode == "run") {
        MakeAll(set); // a run's files, never published
    } else {
        // Held as another program holds a file: Excel a table it has open
        // (for writing, others may read and write), a reader a set's file
        // (without letting it be deleted or renamed over).
        held = ::CreateFileW(sys::LongPath(folder + "/" + mode).c_str(),
                             GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    std::ofstream(folder + "/ready") << "ready";
    ::Sleep(120000); // until the test ends it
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
    EXPECT_EQ(Listing(), std::set<std::string>{"ready"});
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
    }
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
    const auto link = [&](const std::string& name, const std::string& target) {
        return ::CreateSymbolicLinkW(sys::LongPath(Path(name)).c_str(), sys::Wide(target).c_str(),
                                     SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
    };
    if (!link("out.shx", victim)) {
        GTEST_SKIP() << "no symbolic link can be made here (error " << ::GetLastError()
                     << "): Windows lets only an administrator or developer mode make one";
    }
    if (Attributes(Path("out.shx")) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "CreateSymbolicLinkW said yes and made no link: Wine 8's is a stub, "
                        "so this holds only on Windows";
    }
    ASSERT_TRUE(link("gone.dbf", Path("nowhere")));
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
