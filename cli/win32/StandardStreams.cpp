#include "StandardStreams.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <ostream>
#include <streambuf>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h> // after windows.h, which it needs

#include "Utf16.h"

namespace varnoke::cli {
namespace {

// The console behind a standard handle, or null when it is a pipe, a file
// or nothing.
HANDLE ConsoleOf(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !::GetConsoleMode(handle, &mode)) {
        return nullptr;
    }
    return handle;
}

// The bytes at the end of `text` that begin a UTF-8 sequence still missing
// its last bytes: held back until the rest comes.
std::size_t IncompleteTail(const std::string& text) {
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte: its lead is further back
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// Writes UTF-8 text to a console as UTF-16, whatever its code page: at each
// line end, when asked to flush, and when the buffer fills.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}
    ~ConsoleBuffer() override { Write(true); }

protected:
    int overflow(int c) override {
        if (c != traits_type::eof()) {
            pending_.push_back(traits_type::to_char_type(c));
            if (c == '\n' || pending_.size() >= kFlushAt) {
                Write(false);
            }
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<std::size_t>(n));
        if (pending_.size() >= kFlushAt) {
            Write(false);
        }
        return n;
    }
    int sync() override { return Write(false) ? 0 : -1; }

private:
    static constexpr std::size_t kFlushAt = 4096;

    // Writes what is pending; a sequence cut short at its end waits for its
    // rest unless `all`.
    bool Write(bool all) {
        const std::size_t keep = all ? 0 : IncompleteTail(pending_);
        const std::wstring text =
            Utf16Of(std::string_view(pending_).substr(0, pending_.size() - keep));
        pending_.erase(0, pending_.size() - keep);
        const wchar_t* at = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(left, 8192));
            if (!::WriteConsoleW(console_, at, chunk, &written, nullptr) || written == 0) {
                return false;
            }
            at += written;
            left -= written;
        }
        return true;
    }

    HANDLE console_;
    std::string pending_;
};

// One standard stream: a console's own buffer, or the C library's stream
// in binary mode, so that a "\n" stays a "\n" in a pipe or a file.
struct Stream {
    Stream(DWORD which, FILE* file, std::ostream& standard) : standard_(standard) {
        if (const HANDLE console = ConsoleOf(which); console != nullptr) {
            buffer_.emplace(console);
            stream_.emplace(&*buffer_);
            isConsole_ = true;
        } else if (const HANDLE handle = ::GetStdHandle(which);
                   handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            // A program started without standard streams (from a shortcut)
            // has no descriptor to set: the C library would refuse the call.
            std::fflush(file);
            ::_setmode(::_fileno(file), _O_BINARY);
        }
    }
    std::ostream& Get() { return stream_ ? *stream_ : standard_; }
    bool IsConsole() const { return isConsole_; }

private:
    std::ostream& standard_;
    std::optional<ConsoleBuffer> buffer_;
    std::optional<std::ostream> stream_;
    bool isConsole_ = false;
};

} // namespace

struct StandardStreams::Impl {
    Stream out{STD_OUTPUT_HANDLE, stdout, std::cout};
    Stream err{STD_ERROR_HANDLE, stderr, std::cerr};
};

StandardStreams::StandardStreams() : impl_(std::make_unique<Impl>()) {}

StandardStreams::~StandardStreams() {
    impl_->out.Get().flush();
    impl_->err.Get().flush();
}

std::ostream& StandardStreams::Out() {
    return impl_->out.Get();
}

std::ostream& StandardStreams::Err() {
    return impl_->err.Get();
}

int StandardStreams::ErrTerminal() const {
    return impl_->err.IsConsole() ? 2 : -1;
}

ProgramArguments::ProgramArguments(int argc, const char* const* argv) {
    int count = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count); wide != nullptr) {
        for (int i = 0; i < count; ++i) {
            text_.push_back(Utf8Of(wide[i]));
        }
        ::LocalFree(wide);
    } else {
        text_.assign(argv, argv + argc);
    }
    for (const std::string& arg : text_) {
        pointers_.push_back(arg.c_str());
    }
    pointers_.push_back(nullptr);
}

} // namespace varnoke::cli
