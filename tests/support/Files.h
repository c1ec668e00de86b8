// Files and folders as the tests see them: whole files read and written,
// folder listings, and a fresh temporary folder that takes everything in it
// along when it goes. Free of GoogleTest and Qt, so that every suite and
// the fuzzer can use it.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace varnoke::test {

// The bytes of the file at `path`; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Makes the file at `path` hold `bytes`; false when that failed.
bool WriteFile(const std::string& path, std::string_view bytes);
// The text of a run's .LOG with its lines ending in "\n", as the tests
// write them. A log's lines end as the system's text files do (CR LF on
// Windows); a line that does not comes back ending in "<not CR LF>\n".
std::string ReadLog(const std::string& path);
// `text` with each "\n" made the line end of this system's text files.
std::string AsLogBytes(std::string_view text);
// True when something is at `path`, a link that leads nowhere included.
bool Exists(const std::string& path);
// The names in `folder`. Throws std::filesystem::filesystem_error when it
// cannot be read.
std::set<std::string> Listing(const std::string& folder);

// A folder of its own under $TMPDIR (else /tmp), named after `prefix`,
// removed with everything in it when the object goes.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "varnoke-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // False when the folder could not be made.
    bool Valid() const { return !dir_.empty(); }
    // The folder's path.
    const std::string& Dir() const { return dir_; }
    // The path of `name` in the folder.
    std::string Path(std::string_view name) const { return dir_ + "/" + std::string(name); }

private:
    std::string dir_;
};

} // namespace varnoke::test
