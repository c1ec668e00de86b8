#include "input/TableText.h"

#include "text/Utf8.h"

#include <array>
#include <cstring>
#include <optional>

namespace varnoke {
namespace {

// The bytes of the table's start that decide its set and its line end.
constexpr std::size_t kStartBytes = std::size_t{1} << 20;

bool IsDoubleByte(const Charset& charset) {
    return charset.cut == CutRule::Cp932 || charset.cut == CutRule::Cp936 ||
           charset.cut == CutRule::Cp949 || charset.cut == CutRule::Cp950;
}

// The line end of text that starts as `start`: CR when its first line ends
// in a lone CR, else LF (also when no line ends in it). CRs before an LF
// (CR LF, or CR CR LF from a table converted twice) end an LF line.
char LineEndOf(std::string_view start) {
    const std::size_t end = start.find_first_of("\r\n");
    if (end == std::string_view::npos || start[end] == '\n') {
        return '\n';
    }
    const std::size_t after = start.find_first_not_of('\r', end);
    return after != std::string_view::npos && start[after] == '\n' ? '\n' : '\r';
}

bool StartIsUtf8(std::string_view start, bool whole) {
    std::size_t i = 0;
    while (i < start.size()) {
        // Eight bytes at a time while they are ASCII.
        std::uint64_t word;
        if (i + 8 <= start.size() &&
            (std::memcpy(&word, start.data() + i, 8), (word & 0x8080808080808080ULL) == 0)) {
            i += 8;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(start, i);
        if (length == 0) {
            return !whole && start.size() - i < 4 &&
                   (static_cast<unsigned char>(start[i]) & 0xC0) == 0xC0;
        }
        i += length;
    }
    return true;
}

} // namespace

bool LooksBinary(std::string_view bytes) {
    // Text holds TAB, the line ends, and now and then a form feed or a stray
    // control character (a NUL ends a line's content, and is allowed); a
    // binary file holds them everywhere.
    static constexpr auto kCounts = [] {
        std::array<std::uint8_t, 256> counts{};
        for (int byte = 0; byte < 0x20; ++byte) {
            counts[static_cast<std::size_t>(byte)] = 1;
        }
        constexpr std::array<int, 7> kTextControls{'\t', '\n', '\r', 0x0B, 0x0C, 0x1A, 0x1B};
        for (const int byte : kTextControls) {
            counts[static_cast<std::size_t>(byte)] = 0;
        }
        return counts;
    }();
    std::size_t controls = 0;
    for (const char c : bytes) {
        controls += kCounts[static_cast<unsigned char>(c)];
    }
    return controls > 4 && controls * 64 > bytes.size();
}

std::string LanguageOf(const TextOptions& options) {
    return options.language ? *options.language : SystemLanguageHint();
}

bool TableDecoder::Use(const Charset& charset, InvalidBytes invalid) {
    charset_ = charset;
    invalid_ = invalid;
    return charset.convert && transcoder_.Open(charset_, invalid_);
}

bool TableDecoder::Decode(std::string_view raw, std::string& text, bool last) {
    return transcoder_.Convert(raw, text, last);
}

bool TableDecoder::Restart() {
    return transcoder_.Open(charset_, invalid_);
}

TextDecision DecideText(LineReader& reader, const TextOptions& options, bool wholeTable,
                        TableDecoder& decoder) {
    TextDecision decision;
    TextForm& form = decision.form;
    std::string start;
    if (!reader.ReadStart(kStartBytes, start)) {
        decision.verdict = TextDecision::Verdict::ReadError;
        return decision;
    }
    const bool whole = start.size() == reader.Size();
    // The raw start is looked at for control bytes once.
    std::optional<bool> startBinary;
    const auto startLooksBinary = [&] {
        if (!startBinary) {
            startBinary = LooksBinary(start);
        }
        return *startBinary;
    };

    if (!options.encoding.empty()) {
        const std::optional<Charset> named = CharsetByName(options.encoding);
        if (!named) {
            decision.verdict = TextDecision::Verdict::NotNamed;
            decision.line = 1;
            return decision;
        }
        form.charset = *named;
        form.named = true;
    } else if (const StartOfTable mark = SniffStart(start); mark.form != UnicodeForm::None) {
        form.charset = UnicodeCharset(mark.form);
    } else if (startLooksBinary()) {
        decision.verdict = TextDecision::Verdict::NotText;
        return decision;
    } else if (!wholeTable && StartIsUtf8(start, whole)) {
        form.charset = Utf8Charset();
        form.provisional = !whole;
    } else {
        // Every line of the table says what it is.
        form.lineEnd = LineEndOf(start);
        reader.Rewind(TextLayout{form.lineEnd, nullptr});
        LegacyDetector detector;
        long utf8Line = 0;
        long otherLine = 0;
        long mixedLine = 0;
        std::string_view line;
        for (long number = 1; reader.Next(line); ++number) {
            detector.Feed(line);
            detector.Feed(std::string_view(&form.lineEnd, 1));
            switch (Utf8KindOf(line)) {
            case Utf8Kind::Ascii:
                break;
            case Utf8Kind::Utf8:
                utf8Line = utf8Line != 0 ? utf8Line : number;
                mixedLine = mixedLine != 0 || otherLine == 0 ? mixedLine : number;
                break;
            case Utf8Kind::Invalid:
                otherLine = otherLine != 0 ? otherLine : number;
                mixedLine = mixedLine != 0 || utf8Line == 0 ? mixedLine : number;
                break;
            }
        }
        if (reader.Failed()) {
            decision.verdict = TextDecision::Verdict::ReadError;
            return decision;
        }
        if (otherLine == 0) {
            form.charset = Utf8Charset(); // valid UTF-8 as a whole
        } else {
            const LegacyDecision legacy =
                detector.Decide(LanguageOf(options), form.lineEnd == '\r');
            // Lines that are UTF-8 among lines that are not: two sets mixed,
            // unless those lines are two-byte characters of a code page that
            // every byte of the table fits.
            if (utf8Line != 0 && !(legacy.sure && IsDoubleByte(legacy.charset))) {
                decision.verdict = TextDecision::Verdict::Mixed;
                decision.line = mixedLine;
                return decision;
            }
            form.charset = legacy.charset;
            form.sure = legacy.sure;
            form.likely = legacy.likely;
        }
    }

    // The line end, from the text the lines are found in.
    const bool decode = form.charset.convert;
    if (decode &&
        !decoder.Use(form.charset, form.named ? InvalidBytes::Fail : InvalidBytes::Substitute)) {
        decision.verdict = TextDecision::Verdict::NotNamed;
        decision.line = 1;
        return decision;
    }
    std::string text;
    if (!decode && startLooksBinary()) {
        decision.verdict = TextDecision::Verdict::NotText;
        return decision;
    }
    if (decode) {
        // Some of the start, decoded, is enough to find the first line end.
        TableDecoder sample;
        sample.Use(form.charset, InvalidBytes::Substitute);
        sample.Decode(start, text, whole);
        if (LooksBinary(text)) {
            decision.verdict = TextDecision::Verdict::NotText;
            return decision;
        }
    }
    if (form.lineEnd == '\n') {
        form.lineEnd = LineEndOf(decode ? std::string_view(text) : std::string_view(start));
    }
    if (!reader.Rewind(TextLayout{form.lineEnd, decode ? &decoder : nullptr})) {
        decision.verdict = TextDecision::Verdict::NotNamed;
        decision.line = 1;
    }
    return decision;
}

} // namespace varnoke
