/*
 * Turns the engine's running counts into one line of text and keeps that line current on a
 * terminal. Update() drops calls that come too soon, has FormatProgress() fit the text to the
 * present width, and writes it over the line before. What it leaves there is remembered in
 * showing_ and drawn_, which tell Clear() whether and how much to erase.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "Terminal.h"

namespace varnoke::cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kDefaultWidth = 80;
constexpr int kMaxBarWidth = 40;
constexpr int kMinBarWidth = 10;
// The percentage and the counts: "  100%  999,999,999 points  99,999,999 points/s".
constexpr int kCountsRoom = 48;

int TerminalWidth(int terminal) {
    const int columns = TerminalColumns(terminal);
    return columns > 0 ? columns : kDefaultWidth;
}

// 1234567 as "1,234,567".
std::string Grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: for 1234567 at i
        // = 1 (six left) and i = 4 (three left), never before the first digit.
        if (i != 0 && (digits.size() - i) % 3 == 0) {
            grouped.push_back(',');
        }
        grouped.push_back(digits[i]);
    }
    return grouped;
}

} // namespace

std::string FormatProgress(const ConversionProgress& progress, double seconds, int width) {
    // A negative count becomes 0, since the cast would otherwise wrap it to a huge number.
    const std::uint64_t points =
        progress.points > 0 ? static_cast<std::uint64_t>(progress.points) : 0;
    std::string counts = "  " + Grouped(points) + (points == 1 ? " point" : " points");
    if (seconds >= 0.1) {
        counts += "  " +
                  Grouped(static_cast<std::uint64_t>(static_cast<double>(points) / seconds)) +
                  " points/s";
    }

    std::string text;
    if (progress.totalBytes > 0) {
        // Capping at the total keeps the share within 100% and `filled` within `barWidth`, so the
        // count of dashes below cannot turn negative.
        const std::uint64_t done = std::min(progress.bytesRead, progress.totalBytes);
        const double fraction =
            static_cast<double>(done) / static_cast<double>(progress.totalBytes);
        const std::string percent = std::to_string(static_cast<int>(fraction * 100.0));
        // Padded to five characters, so "7" gets three blanks before it and "100" one, and the
        // counts after it stay in place.
        const std::string share =
            std::string(4 - std::min<std::size_t>(percent.size(), 3), ' ') + percent + "%";
        // The bar keeps its width while the counts grow, so it does not jump.
        const int barWidth = std::min(kMaxBarWidth, width - kCountsRoom);
        // A width of 79 leaves 31 columns for the bar; under 58 fewer than 10 remain, and only the
        // share and the counts show.
        if (barWidth >= kMinBarWidth) {
            const int filled = static_cast<int>(fraction * barWidth);
            text = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                   std::string(static_cast<std::size_t>(barWidth - filled), '-') + "]";
        }
        text += share;
    }
    text += counts;
    // A terminal of one column leaves none: the line must never wrap.
    const auto room = static_cast<std::size_t>(std::max(width, 0));
    if (text.size() > room) {
        text.resize(room);
    }
    return text;
}

ProgressBar::ProgressBar(std::ostream& out, int terminal)
    : out_(out), terminal_(terminal), lineControl_(terminal), start_(Clock::now()),
      lastDraw_(start_) {}

void ProgressBar::Update(const ConversionProgress& progress) {
    const Clock::time_point now = Clock::now();
    // lastDraw_ starts at the construction time, so everDrawn_ is what lets the first call draw at
    // once.
    if (everDrawn_ && now - lastDraw_ < kRedrawInterval) {
        return;
    }
    everDrawn_ = true;
    lastDraw_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // One column is left free, so that the cursor never wraps to a new line.
    const std::string text = FormatProgress(progress, seconds, TerminalWidth(terminal_) - 1);
    out_ << '\r' << text;
    if (lineControl_.Takes()) {
        out_ << "\033[K";
    } else if (text.size() < drawn_) {
        // Without the control sequence, blanks cover the longer bar before.
        out_ << std::string(drawn_ - text.size(), ' ');
    }
    drawn_ = std::max(drawn_, text.size());
    out_.flush();
    showing_ = true;
}

void ProgressBar::Clear() {
    if (showing_) {
        if (lineControl_.Takes()) {
            out_ << "\r\033[K";
        } else {
            out_ << '\r' << std::string(drawn_, ' ') << '\r';
        }
        out_.flush();
        // lastDraw_ stays as it is: after a message the bar returns with the first update that is
        // 100 ms past its last redraw.
        showing_ = false;
        drawn_ = 0;
    }
}

} // namespace varnoke::cli
