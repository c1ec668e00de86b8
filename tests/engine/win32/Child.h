// A child process for the Windows tests: this test program started again to
// hold a file open as another program would, or to make a run's files, and
// ended by TerminateProcess as Task Manager ends a program.
#pragma once

#include <set>
#include <string>

#include <windows.h>

#include "SetFiles.h"

namespace varnoke::test {

// The attributes of `path`, INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD Attributes(const std::string& path);

// The names in `folder` once a child that has ended has left no hidden file
// behind: Wine's server closes a terminated process's handles, and so
// deletes the temporaries marked for deletion, a moment after the process
// is reported ended. The folder is read every 50 ms until none is left, for
// at most 5 s.
std::set<std::string> ListingOnceSettled(const std::string& folder);

// This test program started again as a child process that does `mode` in
// `folder` (see WindowsChild.Serves): "run" makes a run's files in it and
// never publishes them; any other mode is the name of a file there that it
// holds open for reading and writing, letting others read and write it but
// neither delete nor rename over it. Ended when the object goes.
//
// Another test of the program may serve as the child's side (`test`, a
// GoogleTest name): it reads its mode and folder with ChildRequest() and
// makes `folder`/ready once it has done what it was started for.
class Child {
public:
    Child(const std::string& mode, const std::string& folder,
          const std::string& test = "WindowsChild.Serves");
    ~Child() { End(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // True once the child has done what it was started for.
    bool Ready() const;
    // Ends the child as Task Manager would, and waits until it is gone.
    void End();

    // In the child: the mode and the folder it was started with; false when
    // this process is no such child.
    static bool ChildRequest(std::string& mode, std::string& folder);
    // In the child: says it has done what it was started for.
    static void SayReady(const std::string& folder);

private:
    std::string ready_;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

} // namespace varnoke::test
