// The decoding tables of the character sets the engine carries, written at
// build time by tools/charset-tables from the build host's ICU, so that every
// build decodes a table alike: each byte of a set, each lead-trail pair of a
// double-byte code page, and the class of each character for the detector.
#pragma once

#include <cstdint>
#include <span>

namespace varnoke::charsets {

// What a byte or a pair decodes to, where it is not one character.
inline constexpr char16_t kNoCharacter = 0xFFFF; // invalid in the set
inline constexpr char16_t kLeadByte = 0xFFFE;    // the first of two bytes

struct EmbeddedTable {
    int codePage;
    const char16_t* bytes; // 256: a character, kNoCharacter or kLeadByte
    // Double-byte sets: the block of each lead byte in `pairs` (0xFF for a
    // byte that is no lead), and 256 characters per block, one per trail
    // byte (kNoCharacter where the pair is invalid). nullptr otherwise.
    const std::uint8_t* leads;
    const char16_t* pairs;

    char16_t Pair(unsigned char lead, unsigned char trail) const {
        return pairs[static_cast<unsigned>(leads[lead]) << 8 | trail];
    }
};

// Every table, by ascending code page.
std::span<const EmbeddedTable> EmbeddedTables();

// The kind of a character: CharacterClass(c) & 0xF.
inline constexpr unsigned kKindBad = 0;         // unassigned, control, private use, format
inline constexpr unsigned kKindUpper = 1;       // upper or title case letter
inline constexpr unsigned kKindLower = 2;       // lower case letter
inline constexpr unsigned kKindModifier = 3;    // modifier letter
inline constexpr unsigned kKindOtherLetter = 4; // a letter without case
inline constexpr unsigned kKindMark = 5;        // a combining mark
inline constexpr unsigned kKindSpace = 6;       // a space separator
inline constexpr unsigned kKindOther = 7;       // punctuation, symbol, number
// The script of a character: CharacterClass(c) >> 4.
inline constexpr unsigned kScriptOther = 0;
inline constexpr unsigned kScriptLatin = 1;
inline constexpr unsigned kScriptGreek = 2;
inline constexpr unsigned kScriptCyrillic = 3;
inline constexpr unsigned kScriptHangul = 4;
inline constexpr unsigned kScriptKana = 5; // Hiragana and Katakana
inline constexpr unsigned kScriptHan = 6;

// The class of a character (its kind and script); past the Basic
// Multilingual Plane, a letter of another script.
unsigned CharacterClass(char32_t c);

} // namespace varnoke::charsets
