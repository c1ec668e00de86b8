// The fixture of the suites that convert in process, where a test needs to
// reach into the run: a request to stop that comes at a moment the test
// chooses, from within the run.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "ConvertRun.h"
#include "FolderTest.h"

namespace varnoke::cli {

class ConvertRunTest : public test::FolderTest {
public:
    ConvertRunTest() : FolderTest("varnoke-run") {}

protected:
    // The options of varnoke-convert with `args`, paths taken as given.
    static ConvertOptions Options(const std::vector<std::string>& args) {
        std::vector<const char*> argv{kProgram};
        for (const std::string& arg : args) {
            argv.push_back(arg.c_str());
        }
        const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.command, Command::Convert) << line.text;
        return line.options;
    }
};

// `lines` data lines of an ID, an easting and a northing.
inline std::string Table(int lines) {
    std::string table = "ID\tEAST\tNORTH\n";
    for (int i = 0; i < lines; ++i) {
        table += "7\t1.5\t-2\n";
    }
    return table;
}

// Standard error as a run writes it, caught whole: the sink writes to
// Stream(). As soon as the progress bar first shows, `onBar` is called from
// within the run: from the flush of its first drawing.
class CaughtErr : private std::streambuf {
public:
    explicit CaughtErr(std::function<void()> onBar = {}) : onBar_(std::move(onBar)) {}

    std::ostream& Stream() { return stream_; }
    const std::string& Text() const { return text_; }
    bool BarShowed() const { return barShowed_; }

private:
    int overflow(int c) override {
        if (c != traits_type::eof()) {
            text_.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override {
        // The bar begins at the start of the line; a message does not.
        if (!barShowed_ && text_.starts_with('\r')) {
            barShowed_ = true;
            if (onBar_) {
                onBar_();
            }
        }
        return 0;
    }

    std::function<void()> onBar_;
    bool barShowed_ = false;
    std::string text_;
    std::ostream stream_{this};
};

// Ctrl-C pressed in the console or terminal, delivered as the system
// delivers it: as SIGINT on a POSIX system, to the console control handler
// on Windows. Returns once it has been.
void PressCtrlC();

} // namespace varnoke::cli
