/*
 * Moves whole files between disk and memory in binary mode, so no stream converts line ends on the
 * way. ReadLog and AsLogBytes do that conversion themselves, in opposite directions, and both take
 * the line end from TextLineEnd. TempFolder holds the path MakeTempFolder returns, an empty one
 * meaning that no folder was made.
 */
#include "Files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "System.h"

namespace varnoke::test {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Buffered bytes may reach the disk only at the close, so the state is read after it; a full
    // disk could go unnoticed before.
    return out.good();
}

std::string ReadLog(const std::string& path) {
    const std::string bytes = ReadFile(path);
    const std::string_view end = TextLineEnd();
    if (end == "\n") {
        return bytes;
    }
    std::string text;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t newline = bytes.find('\n', start);
        if (newline == std::string::npos) {
            // A last line without "\n" is kept as it stands and gets no mark.
            text.append(bytes, start);
            break;
        }
        const std::string_view line(bytes.data() + start, newline + 1 - start);
        if (line.ends_with(end)) {
            text.append(line.substr(0, line.size() - end.size()));
        } else {
            // With "\r\n" as the line end, "a\r\n" comes back as "a\n" and "a\n" as "a<not CR
            // LF>\n".
            text.append(line.substr(0, line.size() - 1)).append("<not CR LF>");
        }
        text += '\n';
        start = newline + 1;
    }
    return text;
}

std::string AsLogBytes(std::string_view text) {
    std::string bytes;
    for (const char c : text) {
        if (c == '\n') {
            bytes += TextLineEnd();
        } else {
            bytes += c;
        }
    }
    return bytes;
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TempFolder::TempFolder(std::string_view prefix) {
    dir_ = MakeTempFolder(std::string(prefix));
}

TempFolder::~TempFolder() {
    if (Valid()) {
        // The error_code form keeps a failed removal from throwing out of the destructor, which
        // would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

} // namespace varnoke::test
