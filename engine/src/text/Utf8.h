// The UTF-8 primitives the character sets, the lines and the values share:
// the length and validity of a sequence and of a text, the ASCII bytes a
// text starts with, a character's bytes, and where a text may be cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace varnoke {

// One UTF-8 sequence at `p`, whose lead byte p[0] is not ASCII, with `n`
// bytes there (n >= 1):
// - Character: the code point `c` and its `length` bytes;
// - Invalid: no character (`c` 0); `length` is the bytes it spoils, the
//   lead alone or the lead and the continuation bytes that were right for
//   it before the one that is not (a stray continuation byte, an overlong
//   form, a surrogate, a code point past U+10FFFF);
// - Cut: the bytes end inside a sequence that is right so far; `length`
//   is n.
struct Utf8Sequence {
    enum Kind : std::uint8_t { Character, Invalid, Cut } kind;
    char32_t c;
    std::size_t length;
};
inline Utf8Sequence DecodeUtf8(const unsigned char* p, std::size_t n) {
    const unsigned char b = p[0];
    std::size_t length = 0;
    char32_t c = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, c = b & 0x0F;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, c = b & 0x07;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {Utf8Sequence::Invalid, 0, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == n) {
            return {Utf8Sequence::Cut, 0, i};
        }
        const unsigned char t = p[i];
        if (t < (i == 1 ? low : 0x80) || t > (i == 1 ? high : 0xBF)) {
            return {Utf8Sequence::Invalid, 0, i};
        }
        c = c << 6 | (t & 0x3F);
    }
    return {Utf8Sequence::Character, c, length};
}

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
