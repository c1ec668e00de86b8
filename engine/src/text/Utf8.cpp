/*
 * Measures, validates and cuts UTF-8 text. Utf8SequenceLength folds the Invalid and Cut results of
 * DecodeUtf8 into 0, and IsValidUtf8 and Utf8KindOf step through a text by that length until it is
 * 0 or the text ends. Utf8SafeCut relies on IsValidUtf8 before it looks for a character boundary.
 */
#include "text/Utf8.h"

#include <cstdint>
#include <cstring>

namespace varnoke {

// `i` must be below text.size(): p[0] is read without a check.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto* const p = reinterpret_cast<const unsigned char*>(text.data()) + i;
    if (p[0] < 0x80) {
        return 1;
    }
    const Utf8Sequence sequence = DecodeUtf8(p, text.size() - i);
    return sequence.kind == Utf8Sequence::Character ? sequence.length : 0;
}

bool IsValidUtf8(std::string_view text) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = begin;
    const unsigned char* const end = p + text.size();
    while (p < end) {
        // Eight ASCII bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // The mask holds the top bit of each byte, so byte order does not matter. On a hit `p`
            // stays at the word's start, and the step below takes one character before the fast
            // loop resumes.
            if ((word & 0x8080808080808080ull) != 0) {
                break;
            }
            p += 8;
        }
        if (p == end) {
            break;
        }
        const std::size_t length = Utf8SequenceLength(text, static_cast<std::size_t>(p - begin));
        if (length == 0) {
            return false;
        }
        p += length;
    }
    return true;
}

std::size_t AsciiPrefix(std::string_view bytes) {
    // Eight bytes at a time while they are ASCII: most lines of most tables.
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) {
            break;
        }
    }
    for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80; ++i) {
    }
    return i;
}

Utf8Kind Utf8KindOf(std::string_view line) {
    std::size_t i = AsciiPrefix(line);
    // An empty line ends here too, as Ascii.
    if (i == line.size()) {
        return Utf8Kind::Ascii;
    }
    while (i < line.size()) {
        const std::size_t length = Utf8SequenceLength(line, i);
        if (length == 0) {
            return Utf8Kind::Invalid;
        }
        i += length;
    }
    return Utf8Kind::Utf8;
}

std::size_t Utf8SafeCut(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text.size();
    }
    if (!IsValidUtf8(text)) {
        return maxBytes;
    }
    std::size_t cut = maxBytes;
    // text[cut] is in range, as maxBytes < text.size() here. For "aé" (61 C3 A9) and maxBytes 2,
    // text[2] is a continuation byte, so the cut moves back to 1.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

} // namespace varnoke
