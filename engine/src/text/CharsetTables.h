// What the character-set code shares inside the engine: the code-page
// tables built from the embedded data, the sets of the kept code pages, and a
// UTF-8 check.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/Charset.h"
#include "text/CharsetData.h"

namespace varnoke::charsets {

// What a byte is where a character may start.
enum class ByteKind : std::uint8_t { Invalid, Single, Lead };

// The validity of every byte and, for the double-byte code pages, of every
// lead-trail pair, and what each decodes to, from the embedded table. For a
// kept code page, the bytes and pairs the code page leaves undefined or to
// the user (ICU, whose tables the data comes from, decodes some of these to
// C1 controls or to private-use characters) are invalid.
struct CodePageTable {
    int codePage = 0;
    bool kept = false; // a kept code page: its bytes stay as they are
    bool doubleByte = false;
    std::array<ByteKind, 256> bytes{};
    std::array<char32_t, 256> characters{}; // what each Single byte decodes to
    std::bitset<65536> pairs;               // lead << 8 | trail
    const EmbeddedTable* data = nullptr;

    bool PairValid(unsigned char lead, unsigned char trail) const {
        return pairs[static_cast<std::size_t>(lead) << 8 | trail];
    }
    // What a valid pair decodes to.
    char32_t PairCharacter(unsigned char lead, unsigned char trail) const {
        return data->Pair(lead, trail);
    }

    // What FirstInvalid gives when every character is valid.
    static constexpr std::ptrdiff_t kAllValid = PTRDIFF_MAX;

    // Where the first invalid character of the `n` bytes at `p` starts: an
    // offset from `p`, -1 when the lead byte in `pending` has no valid trail
    // at `p`, or kAllValid. The bytes are one chunk of a stream: `pending`
    // holds a lead byte that ended the chunk before (0 for none), and gets a
    // lead byte that ends this one.
    std::ptrdiff_t FirstInvalid(const unsigned char* p, std::size_t n,
                                unsigned char& pending) const {
        std::size_t i = 0;
        if (pending != 0 && n > 0) {
            if (!PairValid(pending, p[0])) {
                return -1;
            }
            pending = 0;
            i = 1;
        }
        while (i < n) {
            const unsigned char b = p[i];
            if (b < 0x80) {
                // A run of ASCII, eight bytes at a time.
                ++i;
                while (n - i >= 8) {
                    std::uint64_t word;
                    std::memcpy(&word, p + i, 8);
                    if ((word & 0x8080808080808080ull) != 0) {
                        break;
                    }
                    i += 8;
                }
                continue;
            }
            switch (bytes[b]) {
            case ByteKind::Single:
                ++i;
                break;
            case ByteKind::Invalid:
                return static_cast<std::ptrdiff_t>(i);
            case ByteKind::Lead:
                if (i + 1 == n) {
                    pending = b;
                    return kAllValid;
                }
                if (!PairValid(b, p[i + 1])) {
                    return static_cast<std::ptrdiff_t>(i);
                }
                i += 2;
                break;
            }
        }
        return kAllValid;
    }
};

// True for a kept code page: 437-950 and 1250-1258, where GIS readers
// decode the .cpg.
bool IsKeptPage(int codePage);

// The table of a set the engine embeds, built on first use (thread-safe);
// nullptr when the number is not one.
const CodePageTable* TableFor(int codePage);

// The table a set decodes with; nullptr for a set decoded otherwise.
const CodePageTable* TableOf(const Charset& charset);

// The kept set of a code page (its name "CP<n>", .cpg "<n>", cut rule).
// Only for numbers IsKeptPage knows.
Charset KeptCharset(int codePage);

// Mac Roman, converted to UTF-8.
Charset MacRomanCharset();

// The set of an embedded code page that is not kept (converted to UTF-8),
// with its name: "KOI8-R", "ISO-8859-2".
Charset ConvertedCharset(int codePage, std::string name);

// The cut rule of a kept code page.
CutRule CutRuleFor(int codePage);

// Whether a code point that the data gives for a kept code page stands for
// a byte the code page leaves undefined (a C1 control) or to the user
// (private use).
inline bool IsUndefinedInCodePage(std::uint32_t c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF);
}

} // namespace varnoke::charsets
