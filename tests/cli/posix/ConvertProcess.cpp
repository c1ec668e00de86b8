/*
 * Runs the converter as a child process for the tests and hands back its exit status, output and
 * memory peak. SetUp makes a temporary folder whose `work` part is the child's working folder and
 * whose `io` part catches what it prints. Run and RunOnTerminal each start one child through
 * Spawn, reap it through Wait and reuse the same output files. Start instead forks by itself to
 * apply resource limits, gives each child numbered files, and needs a later Finish to reap it.
 * Helpers around these adapt the environment and the expected line ends.
 */
#include "ConvertProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "OgrInfo.h"

extern char** environ;

namespace varnoke::test {

// The variable is read once, at the first call; changing it later in the same process has no
// effect. Words are split at spaces alone, with no quoting, so a path with a space in it cannot be
// given.
const std::vector<std::string>& ConvertCommand() {
    static const std::vector<std::string> command = [] {
        std::vector<std::string> words;
        const char* given = std::getenv("VARNOKE_CONVERT_COMMAND");
        const std::string_view text = given != nullptr ? given : "";
        std::size_t at = 0;
        while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
            // The last word has no space after it, so `find` gives npos and the minimum makes that
            // the end of the text. For "run a.exe" the words span 0 to 3 and 4 to 9, and the
            // search from 9 then ends the loop.
            const std::size_t end = std::min(text.find(' ', at), text.size());
            words.emplace_back(text.substr(at, end - at));
            at = end;
        }
        // Reached when the variable is unset, empty or just spaces. The command thus has at least
        // one word, which the calls of `front()` further down rely on.
        if (words.empty()) {
            words.emplace_back(VARNOKE_CONVERT);
        }
        return words;
    }();
    return command;
}

bool ConvertsOnWindows() {
    for (const std::string& word : ConvertCommand()) {
        // Each word is tested, not just the first, as the .exe may follow a launcher. The match is
        // case-sensitive.
        if (word.ends_with(".exe")) {
            return true;
        }
    }
    return false;
}

EnvironmentScope::EnvironmentScope(const std::vector<std::pair<const char*, std::string>>& values) {
    for (const auto& [name, value] : values) {
        const char* before = std::getenv(name);
        // The old value is copied before `setenv`, which may invalidate the pointer from `getenv`.
        // The name is kept as a bare pointer, so it must outlive the scope.
        saved_.emplace_back(name,
                            before != nullptr ? std::optional<std::string>(before) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
}

EnvironmentScope::~EnvironmentScope() {
    // Undone in reverse, so that a name given twice ends at its first saved value. With A unset
    // and then set to 1 and 2, the saved values are "none" and 1; going backwards sets 1, then
    // unsets A.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first, it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first);
        }
    }
}

std::string LogLine(const std::string& text) {
    return text + (ConvertsOnWindows() ? "\r\n" : "\n");
}

// Unlike LogLine, which adds one line end and leaves the text alone, this converts each line end
// inside the text. The text must come with bare "\n": a "\r\n" would become "\r\r\n".
std::string LogText(const std::string& text) {
    if (!ConvertsOnWindows()) {
        return text;
    }
    std::string lines;
    for (char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    return lines;
}

namespace {

// The converter's command with `args` after it, as exec takes it: made
// before a fork, as nothing may be allocated between fork and exec.
class ExecArgs {
public:
    ExecArgs(const std::vector<std::string>& command, const std::vector<std::string>& args)
        : words_(command) {
        words_.insert(words_.end(), args.begin(), args.end());
        // Pointers are taken once all words are in place: a growing vector moves its strings, and
        // a short string keeps its characters inside itself. For the same reason a copy of this
        // object would point into the original's words.
        for (std::string& word : words_) {
            pointers_.push_back(word.data());
        }
        // exec finds the end of the arguments by this null pointer.
        pointers_.push_back(nullptr);
    }
    const char* File() const { return pointers_.front(); }
    char* const* Vector() const { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

} // namespace

void ConvertTest::SetUp() {
    command = ConvertCommand();
    folder_.emplace("varnoke-cli");
    ASSERT_TRUE(folder_->Valid()) << "cannot make a temporary folder";
    root = folder_->Dir();
    // The program runs in `work`; what it prints is caught outside it, so
    // that `work` holds only the tables and what the program made.
    work = root + "/work";
    ASSERT_TRUE(std::filesystem::create_directory(work));
    ASSERT_TRUE(std::filesystem::create_directory(root + "/io"));
}

void ConvertTest::TearDown() {
    folder_.reset();
}

std::string ConvertTest::Path(std::string_view name) const {
    return work + "/" + std::string(name);
}

// A failed assertion here ends this helper, not the calling test, which goes on but is marked as
// failed.
void ConvertTest::Write(std::string_view name, std::string_view bytes) const {
    ASSERT_TRUE(WriteFile(Path(name), bytes));
}

std::set<std::string> ConvertTest::Listing() const {
    return test::Listing(work);
}

// For a Windows converter, lists again every 50 ms while a name starts with a dot, for about 5
// seconds at most. After that the names are returned as they are, dotted ones included, so a
// comparison in the test shows what stayed.
std::set<std::string> ConvertTest::ListingOnceSettled() const {
    const auto hidden = [](const std::set<std::string>& names) {
        return std::any_of(names.begin(), names.end(),
                           [](const std::string& name) { return name.starts_with("."); });
    };
    std::set<std::string> names = Listing();
    if (!ConvertsOnWindows()) {
        return names;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (hidden(names) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        names = Listing();
    }
    return names;
}

std::string ConvertTest::OgrInfo(const std::vector<std::string>& options,
                                 std::string_view shp) const {
    const OgrInfoRun run = RunOgrInfo(options, Path(shp), root + "/io/ogrinfo");
    EXPECT_TRUE(run.ok) << "ogrinfo failed:\n" << run.output;
    return run.output;
}

// Returns 0 or the error number of `posix_spawnp`, which does not come through errno; `pid` has a
// meaning only after 0. Standard error goes to the controlling terminal if one is named, else to
// `stderrFd` if not negative, else to a file.
int ConvertTest::Spawn(const std::vector<std::string>& args, const char* stdoutPath, int stderrFd,
                       int& pid, const char* controllingTerminal) {
    const std::string outPath = stdoutPath != nullptr ? stdoutPath : root + "/io/stdout";
    const std::string errPath = root + "/io/stderr";

    ExecArgs argv(command, args);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (controllingTerminal != nullptr) {
        // A session of its own, whose first terminal opened is its
        // controlling one: the terminal's Ctrl-C interrupts the child.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        // Opened for writing too, as standard error is made a duplicate of this descriptor below.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, controllingTerminal, O_RDWR, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (controllingTerminal != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    } else if (stderrFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // File actions run in the order they were added, so a relative `stdoutPath` is opened from the
    // test's own folder, before this change. A command with a relative path is looked up from
    // `work`.
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    pid_t child = -1;
    const int failed =
        posix_spawnp(&child, argv.File(), &actions, &attributes, argv.Vector(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    pid = child;
    return failed;
}

// Gives the exit code, or -1 if the child was ended by a signal or could not be waited for. A wait
// that a signal interrupts is taken up again.
int ConvertTest::Wait(int pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Child ConvertTest::Start(const std::vector<std::string>& args, const ChildLimits& limits) {
    Child child;
    // The number keeps the files of children running at the same time apart.
    const std::string number = std::to_string(children_++);
    child.outPath = root + "/io/child" + number + ".out";
    child.errPath = root + "/io/child" + number + ".err";
    ExecArgs argv(command, args);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        const auto limit = [](int resource, unsigned long value) {
            // A limit of 0 means none is set. Others become both the soft and the hard limit.
            if (value != 0) {
                const rlimit set{value, value};
                ::setrlimit(resource, &set);
            }
        };
        limit(RLIMIT_FSIZE, limits.fileSize);
        limit(RLIMIT_AS, limits.addressSpace);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(child.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(child.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A child that cannot be set up ends with 127, as it does when exec fails. `_exit` keeps
        // it from running the test's exit handlers or flushing its copied stdio buffers.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, STDIN_FILENO) < 0 ||
            ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
            ::chdir(work.c_str()) != 0) {
            ::_exit(127);
        }
        // Nothing else of the test's is inherited, so that a descriptor
        // limit counts the program's own.
        ::close_range(3, ~0U, 0);
        // Set last, since the opens above would fail under it if the test held many descriptors:
        // with a limit of 8 and 0 to 9 in use, the next open has no number left.
        limit(RLIMIT_NOFILE, limits.descriptors);
        ::execvp(argv.File(), argv.Vector());
        ::_exit(127);
    }
    EXPECT_GT(pid, 0) << "fork failed";
    child.pid = pid;
    return child;
}

void ConvertTest::Kill(const Child& child) {
    ::kill(child.pid, SIGKILL);
}

// Must follow Start once for each child, also after Kill, which sends the signal but does not
// reap. A killed child gives status -1 and, through `signal`, 9. The output files are read after
// the child has ended.
ProcessResult ConvertTest::Finish(const Child& child, int* signal) {
    ProcessResult result;
    int status = 0;
    rusage usage{};
    while (::wait4(child.pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            break;
        }
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // `wait4` reports the usage of this child rather than of all children so far; Linux counts
    // this field in KiB.
    result.peakKib = usage.ru_maxrss;
    if (signal != nullptr) {
        *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    result.out = ReadFile(child.outPath);
    result.err = ReadFile(child.errPath);
    return result;
}

ProcessResult ConvertTest::Run(const std::vector<std::string>& args, const char* stdoutPath) {
    ProcessResult result;
    int pid = -1;
    if (const int failed = Spawn(args, stdoutPath, -1, pid); failed != 0) {
        ADD_FAILURE() << "could not start " << command.front() << ": error " << failed;
        return result;
    }
    result.status = Wait(pid);
    // With a `stdoutPath` of the caller's, `out` stays empty and the caller looks there itself.
    if (stdoutPath == nullptr) {
        result.out = ReadFile(root + "/io/stdout");
    }
    result.err = ReadFile(root + "/io/stderr");
    return result;
}

// Standard error is what the terminal receives and lands in `err`; standard output still goes to a
// file. Text in `typeOnceDrawn` makes this the child's controlling terminal, so that typed control
// characters can act as signals.
ProcessResult ConvertTest::RunOnTerminal(const std::vector<std::string>& args, int columns,
                                         std::string_view typeOnceDrawn) {
    ProcessResult result;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return result;
    }
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (terminal < 0) {
        ADD_FAILURE() << "cannot open the pseudo-terminal";
        ::close(master);
        return result;
    }
    termios mode{};
    ::tcgetattr(terminal, &mode);
    // Without output processing the terminal passes "\n" on as it is, instead of as "\r\n", so
    // `err` holds the bytes the program wrote.
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(terminal, TCSANOW, &mode);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(terminal, TIOCSWINSZ, &size);

    int pid = -1;
    // Copied, as `ptsname` returns a buffer that a later call may overwrite.
    const std::string terminalName = ::ptsname(master);
    const int failed =
        Spawn(args, nullptr, terminal, pid, typeOnceDrawn.empty() ? nullptr : terminalName.c_str());
    ::close(terminal); // the child holds the only other end now
    if (failed != 0) {
        ADD_FAILURE() << "could not start " << command.front() << ": error " << failed;
        ::close(master);
        return result;
    }
    // Read until the child's end is closed (EIO), so that it never blocks
    // on a full terminal buffer.
    char buffer[4096];
    bool typed = typeOnceDrawn.empty();
    for (;;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) {
            result.err.append(buffer, static_cast<std::size_t>(got));
            // The search covers all text so far, so a match split over two reads, such as "12 poi"
            // and "nts", is still found.
            if (!typed && result.err.find(" points") != std::string::npos) {
                typed = ::write(master, typeOnceDrawn.data(), typeOnceDrawn.size()) ==
                        static_cast<ssize_t>(typeOnceDrawn.size());
            }
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(master);
    // Waiting comes after the reading: a child blocked on a full terminal would never end.
    result.status = Wait(pid);
    result.out = ReadFile(root + "/io/stdout");
    return result;
}

} // namespace varnoke::test
