// The detector's letter classes: each character of a decoding classed by the
// script of its letters, its case and what kind of symbol it is, and the
// rules of which classes stand together in a word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/CharsetData.h"

namespace varnoke::detect {

// Letters grouped by script, as far as plausibility needs them.
enum class Group : std::uint8_t {
    None, // not a letter
    Latin,
    Greek,
    Cyrillic,
    Hangul,
    Kana,
    HalfKana,
    Han,
    Other, // the last: kGroupCount counts up to it
};
inline constexpr std::size_t kGroupCount = static_cast<std::size_t>(Group::Other) + 1;

struct Char {
    char32_t c;
    Group group;
    bool bad;     // undecodable, a control, private use or unassigned
    bool upper;   // an upper-case or title-case letter
    bool lower;   // a lower-case letter
    bool symbol;  // punctuation, a symbol or a number outside ASCII
    bool western; // of these: one of the Latin-1, general punctuation or math blocks
    bool ordinal; // of these: an ordinal indicator
};

// The functions below are called for every character of every decoding the
// detector weighs: each file that includes them has its own copy, for the
// compiler to build into the loops that call them.
namespace {

inline Char Classify(char32_t c) {
    Char ch{c, Group::None, false, false, false, false, false, false};
    if (c < 0x80) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            ch.group = Group::Latin;
            ch.upper = c <= 'Z';
            ch.lower = !ch.upper;
        }
        return ch;
    }
    const unsigned cls = charsets::CharacterClass(c);
    const unsigned kind = cls & 0xF;
    const unsigned script = cls >> 4;
    switch (kind) {
    case charsets::kKindUpper:
    case charsets::kKindLower:
    case charsets::kKindModifier:
    case charsets::kKindOtherLetter: {
        if (c == 0xAA || c == 0xBA) {
            ch.symbol = true; // the ordinal indicators, after a number
            ch.western = true;
            ch.ordinal = true;
            return ch;
        }
        ch.upper = kind == charsets::kKindUpper;
        ch.lower = kind == charsets::kKindLower;
        if (c >= 0xFF66 && c <= 0xFF9F) {
            ch.group = Group::HalfKana;
        } else if (c == 0x30FC || script == charsets::kScriptKana) {
            ch.group = Group::Kana;
        } else if (script == charsets::kScriptHan) {
            ch.group = Group::Han;
        } else if (script == charsets::kScriptHangul) {
            // Syllables; a jamo standing alone (U+3131-318E, the half-width
            // ones) is no Korean word.
            ch.group = c >= 0xAC00 && c <= 0xD7A3 ? Group::Hangul : Group::Other;
        } else if (kind == charsets::kKindModifier) {
            ch.symbol = true; // a spacing accent outside a syllabary
            ch.western = true;
        } else if (script == charsets::kScriptLatin) {
            ch.group = Group::Latin;
        } else if (script == charsets::kScriptGreek) {
            ch.group = Group::Greek;
        } else if (script == charsets::kScriptCyrillic) {
            ch.group = Group::Cyrillic;
        } else {
            ch.group = Group::Other;
        }
        return ch;
    }
    case charsets::kKindBad:
        // Unassigned, a control, private use, a surrogate, or a format
        // character (a soft hyphen, a zero-width joiner: not in a table).
        ch.bad = true;
        return ch;
    case charsets::kKindMark:
        ch.group = Group::Other;
        return ch;
    case charsets::kKindSpace:
        return ch; // a no-break space: neutral
    default:
        ch.symbol = true;
        ch.western = (c >= 0xA1 && c <= 0x2FF) || (c >= 0x2000 && c <= 0x22FF);
        ch.bad = c == 0xFFFD;
        return ch;
    }
}

inline bool IsAlphabet(Group g) {
    return g == Group::Latin || g == Group::Greek || g == Group::Cyrillic;
}

inline bool IsFullWidthCjk(Group g) {
    return g == Group::Han || g == Group::Kana || g == Group::Hangul;
}

// Symbols that never touch a letter: only bytes read in the wrong code page
// put them there ("¬ródło" for Źródło in ISO-8859-2 read as 1250).
inline bool IsDetachedSymbol(char32_t c) {
    switch (c) {
    case 0x00A4: // currency sign
    case 0x00A6: // broken bar
    case 0x00A8: // diaeresis
    case 0x00AC: // not sign
    case 0x00AF: // macron
    case 0x00B1: // plus-minus sign
    case 0x00B6: // pilcrow
    case 0x00B8: // cedilla
    case 0x00D7: // multiplication sign
    case 0x00F7: // division sign
    case 0x02C7: // caron
    case 0x02D8: // breve
    case 0x02D9: // dot above
    case 0x02DB: // ogonek
    case 0x02DD: // double acute accent
        return true;
    default:
        return false;
    }
}

// Punctuation that stands inside a word of an alphabet, or between words
// without spaces ("Nord–Süd").
inline bool IsInWordPunctuation(char32_t c) {
    return c == 0x2019 || c == 0x00B7 || c == 0x2010 || c == 0x2011 || c == 0x02BC || c == 0x2013 ||
           c == 0x2014;
}

// Whether two adjacent letters, at least one of them outside ASCII, can
// stand together in a word.
inline bool CanAdjoin(const Char& a, const Char& b) {
    if (a.group == b.group) {
        return true;
    }
    const bool asciiA = a.c < 0x80;
    const bool asciiB = b.c < 0x80;
    // ASCII letters next to the CJK scripts: "NHK放送", "3A동".
    if ((asciiA && b.group != Group::Latin && !IsAlphabet(b.group)) ||
        (asciiB && a.group != Group::Latin && !IsAlphabet(a.group))) {
        return true;
    }
    // Kanji with kana; but Korean writes Hanja as words of their own, never
    // inside a Hangul word.
    if ((a.group == Group::Hangul) != (b.group == Group::Hangul)) {
        return false;
    }
    return IsFullWidthCjk(a.group) && IsFullWidthCjk(b.group);
}

// Whether a half-width katakana can follow `prev`: the voiced sound marks
// follow a full-size kana, the small kana and the long-vowel mark follow any
// half-width katakana.
inline bool FitsAfter(char32_t c, const Char* prev) {
    if (c == 0xFF9E || c == 0xFF9F) {
        return prev != nullptr && prev->c >= 0xFF71 && prev->c <= 0xFF9D;
    }
    if (c >= 0xFF67 && c <= 0xFF70) {
        return prev != nullptr && prev->c >= 0xFF66 && prev->c <= 0xFF9F;
    }
    return true;
}

} // namespace
} // namespace varnoke::detect
