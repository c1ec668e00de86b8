/*
 * Restarts the running test executable as a second process and lets the two sides signal each
 * other through an environment variable and a marker file. The constructor puts the mode and
 * folder in the variable, which the new process copies at creation, then clears it so that the
 * parent is not taken for a child. The child splits the value, does its work and writes the
 * marker, for which the parent polls before it goes on. Ending the child is a hard kill, so none
 * of its destructors run.
 */
#include "Child.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "Files.h"
#include "files/SysFile.h"
#include "files/win32/WidePath.h"

namespace varnoke::test {
namespace {

constexpr const char* kChildVariable = "VARNOKE_TEST_CHILD";

} // namespace

DWORD Attributes(const std::string& path) {
    return ::GetFileAttributesW(sys::Wide(path).c_str());
}

std::set<std::string> ListingOnceSettled(const std::string& folder) {
    const auto hidden = [](const std::set<std::string>& names) {
        return std::any_of(names.begin(), names.end(),
                           [](const std::string& name) { return name.starts_with("."); });
    };
    std::set<std::string> names = Listing(folder);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // On timeout the last listing is returned with its hidden names still in it, so a caller's
    // comparison shows them.
    while (hidden(names) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        names = Listing(folder);
    }
    return names;
}

Child::Child(const std::string& mode, const std::string& folder, const std::string& test)
    : ready_(folder + "/ready") {
    wchar_t program[MAX_PATH];
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=" + sys::Wide(test);
    ::SetEnvironmentVariableW(sys::Wide(kChildVariable).c_str(),
                              sys::Wide(mode + "|" + folder).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write to the command line, hence the mutable buffer from data().
    started_ = ::CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                nullptr, nullptr, &startup, &process_) != 0;
    ::SetEnvironmentVariableW(sys::Wide(kChildVariable).c_str(), nullptr);
}

bool Child::Ready() const {
    // Waits at most 600 × 100 ms, about 60 s; a child that never started gives false at once.
    for (int waited = 0; started_ && waited < 600; ++waited) {
        if (Attributes(ready_) != INVALID_FILE_ATTRIBUTES) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void Child::End() {
    if (started_) {
        ::TerminateProcess(process_.hProcess, 1);
        ::WaitForSingleObject(process_.hProcess, 30000);
        ::CloseHandle(process_.hProcess);
        ::CloseHandle(process_.hThread);
        // Makes a second call harmless, as the destructor calls End() again after a test has done
        // so.
        started_ = false;
    }
}

bool Child::ChildRequest(std::string& mode, std::string& folder) {
    char value[4096];
    const DWORD length = ::GetEnvironmentVariableA(kChildVariable, value, sizeof value);
    // A value too long for the buffer yields the size needed, not a copied length, so it is
    // rejected too.
    if (length == 0 || length >= sizeof value) {
        return false;
    }
    const std::string request(value, length);
    // Splits at the first bar: "run|C:/t" gives mode "run" and folder "C:/t".
    mode = request.substr(0, request.find('|'));
    folder = request.substr(request.find('|') + 1);
    return true;
}

void Child::SayReady(const std::string& folder) {
    std::ofstream(folder + "/ready") << "ready";
}

// The child's side of Child: never runs on its own.
TEST(WindowsChild, Serves) {
    std::string mode;
    std::string folder;
    if (!Child::ChildRequest(mode, folder)) {
        GTEST_SKIP() << "runs only as the child process the Windows tests start";
    }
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
    // Comes last, because the parent acts as soon as the marker exists.
    Child::SayReady(folder);
    ::Sleep(120000); // until the test ends it
}

} // namespace varnoke::test
