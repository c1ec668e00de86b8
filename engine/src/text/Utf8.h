// The UTF-8 primitives the character sets, the lines and the values share:
// the length and validity of a sequence and of a text, the ASCII bytes a
// text starts with, a character's bytes, and where a text may be cut.
#pragma once

#include <cstddef>
#include <string_view>

namespace varnoke {

// The length of the valid UTF-8 sequence that starts at text[i] (1 for an
// ASCII byte), 0 where none does: a stray or overlong byte, a surrogate, a
// code point past U+10FFFF, or a sequence cut by the end of `text`.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// True when the UTF-8 in `text` is valid (no overlong forms, surrogates or
// values beyond U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The length of the ASCII bytes `bytes` starts with.
std::size_t AsciiPrefix(std::string_view bytes);

// How a line of the table shows itself as UTF-8.
enum class Utf8Kind { Ascii, Utf8, Invalid };
Utf8Kind Utf8KindOf(std::string_view line);

// Writes the UTF-8 bytes of the code point `c` (at most U+10FFFF) at `out`,
// one to four of them; returns the end of what it wrote.
inline char* PutUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The number of leading bytes of `text` to keep when it must fit in
// `maxBytes`: the cut never splits a UTF-8 character of valid UTF-8 text;
// text that is not valid UTF-8 is cut at the byte.
std::size_t Utf8SafeCut(std::string_view text, std::size_t maxBytes);

} // namespace varnoke
