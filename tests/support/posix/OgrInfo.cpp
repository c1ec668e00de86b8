/*
 * Runs ogrinfo as a child of timeout and collects what it prints. HaveOgrInfo looks for both
 * programs with FindOnPath; RunOgrInfo sends the child's output to the report file, waits for the
 * end and reads the file back.
 */
#include "OgrInfo.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Files.h"

extern char** environ;

namespace varnoke::test {

std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry in PATH is passed over, not taken as the current folder.
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) {
            return dir;
        }
    }
    return {};
}

bool HaveOgrInfo() {
    return !FindOnPath("ogrinfo").empty() && !FindOnPath("timeout").empty();
}

OgrInfoRun RunOgrInfo(const std::vector<std::string>& options, const std::string& shp,
                      const std::string& reportPath) {
    // A run killed after 60 seconds does not exit with 0, so it comes back with `ok` false.
    std::vector<std::string> args = {"timeout", "-s", "KILL", "60", "ogrinfo"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(shp);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        // These pointers lead into the strings of `args`, which must stay unchanged until the
        // child is started.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, reportPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order they were added: standard output must already be the report
    // file when standard error is made its copy.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    OgrInfoRun run;
    // posix_spawnp returns the error number itself and does not report through errno.
    if (failed != 0) {
        run.output = "could not start ogrinfo: error " + std::to_string(failed);
        return run;
    }
    int status = 0;
    // A signal can interrupt the wait, which is then taken up again; the report is read only once
    // the child has ended.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.output = ReadFile(reportPath);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace varnoke::test
