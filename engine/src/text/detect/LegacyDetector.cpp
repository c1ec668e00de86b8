// Telling the legacy code page of a table: uchardet proposes; validity, the
// characters each candidate yields and what real text bears out of its words
// decide.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "text/Charset.h"
#include "text/CharsetData.h"
#include "text/CharsetTables.h"
#include "text/detect/Proposals.h"
#include "text/detect/WordEvidence.h"

namespace varnoke {

using charsets::ByteKind;
using charsets::CodePageTable;

namespace {

// The detectors read at most this much: the lines that hold non-ASCII bytes,
// from the start of the table.
constexpr std::size_t kSampleCap = std::size_t{256} << 10;

// The share of a decoding's non-ASCII characters that must be plausible.
constexpr double kMinPlausible = 0.95;
// The share of its non-ASCII letters that must be of the code page's script.
constexpr double kMinScript = 0.8;
constexpr double kMinHangul = 0.6;
// Kana are Japanese: at most this share of the letters of a Korean or a
// Chinese decoding.
constexpr double kMaxKana = 0.02;
// At most one Han character in this many followed by a space and another.
constexpr std::size_t kMaxSpacedHan = 8;
// At most this share of GBK's characters outside GB2312.
constexpr double kMaxGbkExtension = 0.05;
// At most this share of UHC's syllables outside KS X 1001.
constexpr double kMaxUhcExtension = 0.25;
// At most one stray symbol in this many characters outside ASCII.
constexpr std::size_t kMaxStrayed = 100;
// The share of a Latin decoding's words that must read as words of a
// language the code page serves.
constexpr double kMinPlausibleWords = 0.9;
// Between Korean and Chinese: a reading whose syllables or characters real
// text holds at least this share of, and this much more than the other's.
constexpr double kMinBornOut = 0.8;
constexpr double kMinLead = 0.3;
// Or the words outside ASCII, each of them plausible.
constexpr std::size_t kMinWords = 4;
// The non-ASCII characters an answer needs to be sure of.
constexpr std::size_t kMinEvidence = 8;

constexpr int kMacRoman = 10000;
constexpr int kIso88592 = 28592;

// The code pages uchardet's answers stand for: each measured to be found
// right.
constexpr int kDoubleBytePages[] = {932, 936, 949, 950};
constexpr int kSingleBytePages[] = {1250, 1251, 1252, 1253};
// The Latin code pages: 1254 and 1257, which uchardet's answers never stand
// for, read a Western table as well, so where one fits too the table is not
// told (unless it reads the same in each); they are named where they alone
// read the table's words as words of their languages. Where those that fit
// read a table alike, the first of them is named, unless the locale's is
// among them.
constexpr int kSameTextOrder[] = {1252, 1250, 1257, 1254};

bool IsDoubleByte(int codePage) {
    return std::find(std::begin(kDoubleBytePages), std::end(kDoubleBytePages), codePage) !=
           std::end(kDoubleBytePages);
}

// uchardet's answers that were measured to name the right code page (the
// Windows superset of what it names).
int CodePageOfUchardetAnswer(std::string_view name) {
    static constexpr std::pair<std::string_view, int> kMap[] = {
        {"UHC", 949},           {"SHIFT_JIS", 932},     {"GB18030", 936},
        {"BIG5", 950},          {"WINDOWS-1252", 1252}, {"ISO-8859-1", 1252},
        {"WINDOWS-1250", 1250}, {"ISO-8859-2", 1250},   {"WINDOWS-1251", 1251},
        {"WINDOWS-1253", 1253}, {"ISO-8859-7", 1253},
    };
    for (const auto& [answer, codePage] : kMap) {
        if (name == answer) {
            return codePage;
        }
    }
    return 0;
}

// The ANSI code page Windows uses for a language: the tie-breaker.
int CodePageOfHint(std::string_view hint) {
    if (hint.empty()) {
        return 0;
    }
    if (hint == "zh-TW" || hint == "zh-HK" || hint == "zh-MO") {
        return 950;
    }
    static constexpr std::pair<std::string_view, int> kMap[] = {
        {"ko", 949},  {"ja", 932},  {"zh", 936},  {"el", 1253}, {"tr", 1254}, {"az", 1254},
        {"he", 1255}, {"iw", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"et", 1257},
        {"lv", 1257}, {"lt", 1257}, {"vi", 1258}, {"th", 874},  {"cs", 1250}, {"pl", 1250},
        {"sk", 1250}, {"hu", 1250}, {"sl", 1250}, {"hr", 1250}, {"ro", 1250}, {"sq", 1250},
        {"bs", 1250}, {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"mk", 1251},
        {"sr", 1251}, {"kk", 1251}, {"ky", 1251}, {"tt", 1251}, {"mn", 1251}, {"en", 1252},
        {"de", 1252}, {"fr", 1252}, {"es", 1252}, {"it", 1252}, {"nl", 1252}, {"pt", 1252},
        {"sv", 1252}, {"da", 1252}, {"no", 1252}, {"nb", 1252}, {"nn", 1252}, {"fi", 1252},
        {"is", 1252}, {"ga", 1252}, {"ca", 1252}, {"eu", 1252}, {"gl", 1252}, {"af", 1252},
        {"id", 1252}, {"ms", 1252}, {"sw", 1252}, {"fo", 1252}, {"lb", 1252}, {"rm", 1252},
    };
    const std::string_view language = hint.substr(0, hint.find('-'));
    for (const auto& [name, codePage] : kMap) {
        if (language == name) {
            return codePage;
        }
    }
    return 0;
}

// The code pages the detector names: measured to be found right.
bool IsMeasured(int codePage) {
    return IsDoubleByte(codePage) || codePage == kMacRoman || codePage == 1254 ||
           codePage == 1257 ||
           std::find(std::begin(kSingleBytePages), std::end(kSingleBytePages), codePage) !=
               std::end(kSingleBytePages);
}

// The Windows code page that holds what an ISO 8859 answer names, for a
// suggestion: the detectors name the ISO sets where Windows programs write
// the Windows ones.
int WindowsSupersetOf(std::string_view answer) {
    static constexpr std::pair<std::string_view, int> kMap[] = {
        {"ISO-8859-8", 1255},
        {"ISO-8859-8-I", 1255},
        {"ISO-8859-9", 1254},
        {"ISO-8859-13", 1257},
    };
    for (const auto& [name, codePage] : kMap) {
        if (answer == name) {
            return codePage;
        }
    }
    return 0;
}

Charset CharsetOf(int codePage) {
    return codePage == kMacRoman ? charsets::MacRomanCharset() : charsets::KeptCharset(codePage);
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Validity of the whole input in one double-byte code page, a chunk at a
// time: a lead byte at the end of one chunk waits for its trail in the next.
struct DoubleByteTrack {
    const CodePageTable* table = nullptr;
    unsigned char pending = 0; // a lead byte waiting for its trail
    bool invalid = false;

    void Scan(const unsigned char* p, std::size_t n) {
        if (invalid || n == 0) {
            return;
        }
        invalid = table->FirstInvalid(p, n, pending) != CodePageTable::kAllValid;
    }
    bool Valid() const { return table != nullptr && !invalid && pending == 0; }
};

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
    Other,
};

using UChar32 = char32_t;

struct Char {
    UChar32 c;
    Group group;
    bool bad;     // undecodable, a control, private use or unassigned
    bool upper;   // an upper-case or title-case letter
    bool lower;   // a lower-case letter
    bool symbol;  // punctuation, a symbol or a number outside ASCII
    bool western; // of these: one of the Latin-1, general punctuation or math blocks
    bool ordinal; // of these: an ordinal indicator
};

Char Classify(UChar32 c) {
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

bool IsAlphabet(Group g) {
    return g == Group::Latin || g == Group::Greek || g == Group::Cyrillic;
}

bool IsFullWidthCjk(Group g) {
    return g == Group::Han || g == Group::Kana || g == Group::Hangul;
}

// Symbols that never touch a letter: only bytes read in the wrong code page
// put them there ("¬ródło" for Źródło in ISO-8859-2 read as 1250).
bool IsDetachedSymbol(UChar32 c) {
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
bool IsInWordPunctuation(UChar32 c) {
    return c == 0x2019 || c == 0x00B7 || c == 0x2010 || c == 0x2011 || c == 0x02BC || c == 0x2013 ||
           c == 0x2014;
}

// Whether two adjacent letters, at least one of them outside ASCII, can
// stand together in a word.
bool CanAdjoin(const Char& a, const Char& b) {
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
bool FitsAfter(UChar32 c, const Char* prev) {
    if (c == 0xFF9E || c == 0xFF9F) {
        return prev != nullptr && prev->c >= 0xFF71 && prev->c <= 0xFF9D;
    }
    if (c >= 0xFF67 && c <= 0xFF70) {
        return prev != nullptr && prev->c >= 0xFF66 && prev->c <= 0xFF9F;
    }
    return true;
}

// How plausible the characters of a decoding are.
struct Profile {
    bool decoded = false;
    std::size_t nonAscii = 0;    // characters outside ASCII
    std::size_t implausible = 0; // of these: bad or out of place
    std::size_t letters = 0;     // non-ASCII letters
    std::array<std::size_t, 9> groups{};
    std::size_t spacedHan = 0; // Han characters with a space and a Han character after them
    // Western symbols inside words or against letters outside ASCII: the
    // sure mark of a wrong single-byte code page ("Wa³brzych", "¶więto").
    std::size_t strayed = 0;
    // The words of the Latin script with a letter outside ASCII, folded to
    // lower case, each once.
    std::set<std::u32string> words;
    // Hangul syllables and Han characters, and of these those real text holds.
    std::size_t hangul = 0;
    std::size_t hangulSeen = 0;
    std::size_t han = 0;
    std::size_t hanSeen = 0;

    std::size_t Count(Group g) const { return groups[static_cast<std::size_t>(g)]; }
    double Plausible() const {
        return nonAscii == 0
                   ? 0.0
                   : static_cast<double>(nonAscii - implausible) / static_cast<double>(nonAscii);
    }
    double Share(std::size_t count) const {
        return letters == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(letters);
    }
};

// The words and the syllables of one line, decoded.
void CollectWords(const std::vector<Char>& line, Profile& profile) {
    const std::size_t n = line.size();
    for (std::size_t start = 0; start < n;) {
        if (line[start].group == Group::None) {
            ++start;
            continue;
        }
        std::u32string word;
        bool high = false;
        bool latin = true;
        std::size_t end = start;
        for (; end < n && line[end].group != Group::None; ++end) {
            const Char& ch = line[end];
            high = high || ch.c >= 0x80;
            latin = latin && ch.group == Group::Latin;
            word += word_evidence::Fold(ch.c);
            if (ch.group == Group::Hangul) {
                ++profile.hangul;
                profile.hangulSeen += word_evidence::IsSeenHangul(ch.c) ? 1 : 0;
            } else if (ch.group == Group::Han) {
                ++profile.han;
                profile.hanSeen += word_evidence::IsSeenHan(ch.c) ? 1 : 0;
            }
        }
        if (high && latin) {
            profile.words.insert(std::move(word));
        }
        start = end;
    }
}

// Scores one line, decoded.
void ScoreLine(const std::vector<Char>& line, Profile& profile) {
    CollectWords(line, profile);
    const std::size_t n = line.size();
    // Words of an alphabet: a run of letters where nearly every letter lies
    // outside ASCII is the mark of a non-Latin script read as a Latin one.
    std::vector<bool> outOfPlace(n, false);
    for (std::size_t start = 0; start < n;) {
        if (line[start].group == Group::None) {
            ++start;
            continue;
        }
        std::size_t end = start;
        std::size_t high = 0;
        while (end < n && line[end].group != Group::None) {
            high += line[end].c >= 0x80 ? 1 : 0;
            ++end;
        }
        const std::size_t length = end - start;
        if (length >= 4 && high * 5 > length * 4 && line[start].group == Group::Latin) {
            for (std::size_t k = start; k < end; ++k) {
                outOfPlace[k] = line[k].c >= 0x80;
            }
        }
        start = end;
    }
    // Outside ASCII, a Western symbol stands by itself: next to another
    // character outside ASCII (other than a letter of the CJK scripts) it is
    // the mark of bytes read in the wrong code page ("¸¶À»").
    auto westernSymbol = [](const Char* ch) {
        return ch != nullptr && ch->western && !IsInWordPunctuation(ch->c);
    };
    auto nonAsciiAlphabetic = [](const Char* ch) {
        return ch != nullptr && ch->c >= 0x80 && (ch->western || IsAlphabet(ch->group));
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Char& ch = line[i];
        if (ch.c < 0x80) {
            continue;
        }
        ++profile.nonAscii;
        if (ch.group == Group::Han && i + 2 < n && line[i + 1].c == ' ' &&
            line[i + 2].group == Group::Han) {
            ++profile.spacedHan;
        }
        const Char* prev = i > 0 ? &line[i - 1] : nullptr;
        const Char* next = i + 1 < n ? &line[i + 1] : nullptr;
        bool bad = ch.bad || outOfPlace[i];
        if (ch.ordinal && (prev == nullptr || prev->c < '0' || prev->c > '9')) {
            bad = true; // "1º", never "ºi"
        }
        if ((westernSymbol(&ch) && (nonAsciiAlphabetic(prev) || nonAsciiAlphabetic(next))) ||
            (nonAsciiAlphabetic(&ch) && (westernSymbol(prev) || westernSymbol(next)))) {
            bad = true;
            profile.strayed += ch.western ? 1 : 0;
        }
        if (IsDetachedSymbol(ch.c) && ((prev != nullptr && prev->group != Group::None) ||
                                       (next != nullptr && next->group != Group::None))) {
            bad = true;
            ++profile.strayed;
        }
        // Marks that follow a name, never start a word: "Windows®", not "®idovská".
        if ((ch.c == 0x00A9 || ch.c == 0x00AE || ch.c == 0x2122) && next != nullptr &&
            next->group != Group::None) {
            bad = true;
            ++profile.strayed;
        }
        if (ch.group != Group::None) {
            ++profile.letters;
            ++profile.groups[static_cast<std::size_t>(ch.group)];
            if (prev != nullptr && prev->group != Group::None && !CanAdjoin(*prev, ch)) {
                bad = true;
            }
            if (next != nullptr && next->group != Group::None && !CanAdjoin(ch, *next)) {
                bad = true;
            }
            // Upper case right after lower case, in a word of an alphabet.
            if (ch.upper && prev != nullptr && prev->lower) {
                bad = true;
            }
            if (ch.lower && next != nullptr && next->upper && next->c < 0x80) {
                bad = true;
            }
            if (!FitsAfter(ch.c, prev)) {
                bad = true;
            }
            // A letter of another script alone between two ASCII letters.
            if (ch.group != Group::Latin && prev != nullptr && next != nullptr && prev->c < 0x80 &&
                prev->group == Group::Latin && next->c < 0x80 && next->group == Group::Latin) {
                bad = true;
            }
        } else if (ch.symbol && !IsInWordPunctuation(ch.c) && prev != nullptr && next != nullptr &&
                   IsAlphabet(prev->group) && IsAlphabet(next->group)) {
            bad = true; // a symbol inside a word
            profile.strayed += ch.western ? 1 : 0;
        }
        profile.implausible += bad ? 1 : 0;
    }
}

Profile ProfileOf(std::string_view sample, const Charset& charset) {
    Profile profile;
    if (charset.decoding == Decoding::None) {
        return profile;
    }
    // Undecodable bytes come out as U+FFFD and count as implausible.
    const std::u32string text = CodePoints(DecodeToUtf8(sample, charset));
    profile.decoded = true;
    std::vector<Char> line;
    for (const char32_t c : text) {
        if (c == '\n' || c == '\r') {
            ScoreLine(line, profile);
            line.clear();
            continue;
        }
        Char ch = Classify(c);
        // A lone byte some tables map to U+001A: as bad as U+FFFD.
        ch.bad = ch.bad || c == 0x1A;
        line.push_back(ch);
    }
    ScoreLine(line, profile);
    return profile;
}

// The share of the two-byte characters of GBK or UHC text that lie outside
// the EUC core of GB2312 or KS X 1001 (a lead byte up to A0 or a trail byte
// below A1): rare characters in Chinese and rare syllables in Korean, but
// where Korean UHC syllables fall in GBK, and Japanese kana, and EUC-JP's
// half-width katakana in UHC.
double ExtensionShare(std::string_view sample) {
    std::size_t pairs = 0;
    std::size_t extension = 0;
    for (std::size_t i = 0; i + 1 < sample.size(); ++i) {
        const auto lead = static_cast<unsigned char>(sample[i]);
        const auto trail = static_cast<unsigned char>(sample[i + 1]);
        if (lead < 0x81 || lead == 0xFF || trail < 0x40 || trail == 0x7F || trail == 0xFF) {
            continue;
        }
        ++pairs;
        extension += lead <= 0xA0 || trail < 0xA1 ? 1 : 0;
        ++i;
    }
    return pairs == 0 ? 0.0 : static_cast<double>(extension) / static_cast<double>(pairs);
}

bool IsWordPage(int codePage) {
    return codePage == 1250 || codePage == 1252 || codePage == 1254 || codePage == 1257 ||
           codePage == kMacRoman;
}

// How much of a decoding real text bears out: for a Latin code page, the
// share of its words that read as words of a language the page serves (each
// word by the language it reads best in, so that a list across borders
// counts as it is written); for 949 the share of its Hangul syllables that
// Korean text holds, for 936 and 950 the share of its Han characters that
// Chinese text holds. 1 where there is nothing to weigh.
double Evidence(int codePage, const Profile& p) {
    if (IsWordPage(codePage)) {
        if (p.words.empty()) {
            return 1.0;
        }
        const auto plausible =
            std::count_if(p.words.begin(), p.words.end(), [&](const std::u32string& word) {
                return word_evidence::IsPlausibleWord(word, codePage);
            });
        return static_cast<double>(plausible) / static_cast<double>(p.words.size());
    }
    if (codePage == 949) {
        return p.hangul == 0 ? 1.0
                             : static_cast<double>(p.hangulSeen) / static_cast<double>(p.hangul);
    }
    if (codePage == 936 || codePage == 950) {
        return p.han == 0 ? 1.0 : static_cast<double>(p.hanSeen) / static_cast<double>(p.han);
    }
    return 1.0;
}

// Whether a decoding's characters are those of the code page's language.
// `sample` is the text decoded.
bool FitsScript(int codePage, const Profile& p, std::string_view sample) {
    if (!p.decoded || p.nonAscii == 0 || p.Plausible() < kMinPlausible ||
        p.strayed * kMaxStrayed > p.nonAscii) {
        return false;
    }
    switch (codePage) {
    case 949:
        return ExtensionShare(sample) <= kMaxUhcExtension &&
               p.Share(p.Count(Group::Hangul)) >= kMinHangul &&
               p.Share(p.Count(Group::Kana)) <= kMaxKana;
    case 932:
        return p.Share(p.Count(Group::Kana) + p.Count(Group::HalfKana) + p.Count(Group::Han)) >=
               kMinScript;
    case 936:
    case 950:
        // Chinese runs its characters together; Han words with spaces
        // between them are Korean read as Chinese.
        if (p.spacedHan * kMaxSpacedHan > p.Count(Group::Han)) {
            return false;
        }
        if (codePage == 936 && ExtensionShare(sample) > kMaxGbkExtension) {
            return false;
        }
        return p.Share(p.Count(Group::Han)) >= kMinScript &&
               p.Share(p.Count(Group::Kana)) <= kMaxKana;
    case 1251:
        return p.Share(p.Count(Group::Cyrillic)) >= kMinScript;
    case 1253:
        return p.Share(p.Count(Group::Greek)) >= kMinScript;
    case 1250:
    case 1252:
    case 1254:
    case 1257:
    case kMacRoman:
        return p.Share(p.Count(Group::Latin)) >= kMinScript;
    default:
        return false;
    }
}

// The bytes that are letters in an ISO 8859 set and read otherwise in the
// Windows code page its answer stands for; empty for other answers.
const std::vector<unsigned char>& IsoLettersReadOtherwise(std::string_view answer) {
    static const std::vector<unsigned char> kNone;
    struct Pair {
        const char* iso;
        int windows;
        std::vector<unsigned char> bytes;
        int isoPage;
    };
    static const std::vector<Pair> kPairs = [] {
        std::vector<Pair> pairs{{"ISO-8859-1", 1252, {}, 28591},
                                {"ISO-8859-2", 1250, {}, 28592},
                                {"ISO-8859-7", 1253, {}, 28597}};
        for (Pair& pair : pairs) {
            const CodePageTable* windows = charsets::TableFor(pair.windows);
            const CodePageTable* iso = charsets::TableFor(pair.isoPage);
            for (int b = 0xA0; b < 256 && iso != nullptr && windows != nullptr; ++b) {
                const char32_t c = iso->characters[b];
                const unsigned kind = charsets::CharacterClass(c) & 0xF;
                const bool letter =
                    kind >= charsets::kKindUpper && kind <= charsets::kKindOtherLetter;
                if (iso->bytes[b] == ByteKind::Single && letter && windows->characters[b] != c) {
                    pair.bytes.push_back(static_cast<unsigned char>(b));
                }
            }
        }
        return pairs;
    }();
    for (const Pair& pair : kPairs) {
        if (answer == pair.iso) {
            return pair.bytes;
        }
    }
    return kNone;
}

// The set of a detector's answer that names no code page we give, when it
// still holds: a set the build decodes in which the sample is valid and yields
// plausible characters (EUC-JP for a table of kanji that GBK reads too).
// A Unicode form does not: the table is not valid UTF-8 and has no mark.
std::optional<Charset> HoldingSetOfUnmappedAnswer(const std::string& answer,
                                                  std::string_view sample) {
    if (answer.empty() || answer.starts_with("UTF") || answer.starts_with("utf") ||
        answer == "ASCII" || answer == "US-ASCII") {
        return std::nullopt;
    }
    std::optional<Charset> charset = CharsetByName(answer);
    if (!charset) {
        return std::nullopt;
    }
    const Profile profile = ProfileOf(sample, *charset);
    if (!profile.decoded || profile.nonAscii == 0 || profile.Plausible() < kMinPlausible) {
        return std::nullopt;
    }
    return charset;
}

// True when the single-byte code pages read every byte of the table that
// lies outside ASCII as the same character.
bool ReadAlike(const std::vector<int>& codePages,
               const std::array<std::uint64_t, 256>& byteCounts) {
    const CodePageTable* first = charsets::TableFor(codePages.front());
    for (int codePage : codePages) {
        const CodePageTable* table = charsets::TableFor(codePage);
        for (int b = 0x80; b < 256; ++b) {
            if (byteCounts[b] != 0 && (table->bytes[b] != ByteKind::Single ||
                                       table->characters[b] != first->characters[b])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

struct LegacyDetector::State {
    std::uint64_t fed = 0;
    // How often each byte occurs (of ASCII, only some: the counts outside
    // ASCII matter).
    std::array<std::uint64_t, 256> byteCounts{};
    std::array<DoubleByteTrack, 4> tracks{};
    std::string sample; // whole lines with non-ASCII bytes
    std::string carry;  // the start of the current line, from earlier chunks
    bool lineHigh = false;
    bool sampleFull = false;

    // Whole lines only, but for a first line longer than the whole sample.
    void EndLine(std::string_view rest) {
        if (lineHigh && !sampleFull) {
            const std::size_t length = carry.size() + rest.size() + 1;
            if (sample.size() + length <= kSampleCap) {
                sample.append(carry).append(rest) += '\n';
            } else {
                if (sample.empty()) {
                    sample.append(carry);
                    sample.append(rest.substr(0, kSampleCap - carry.size()));
                }
                sampleFull = true;
            }
        }
        carry.clear();
        lineHigh = false;
    }
};

LegacyDetector::LegacyDetector() : state_(std::make_unique<State>()) {
    for (std::size_t i = 0; i < state_->tracks.size(); ++i) {
        state_->tracks[i].table = charsets::TableFor(kDoubleBytePages[i]);
        state_->tracks[i].invalid = state_->tracks[i].table == nullptr;
    }
}

LegacyDetector::~LegacyDetector() = default;

std::uint64_t LegacyDetector::BytesFed() const {
    return state_->fed;
}

namespace {

// The first byte from `i` on outside ASCII, or `n`.
std::size_t FindHigh(const unsigned char* data, std::size_t i, std::size_t n) {
    while (n - i >= 16) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, data + i, 8);
        std::memcpy(&b, data + i + 8, 8);
        if (((a | b) & kHighBits) != 0) {
            break;
        }
        i += 16;
    }
    while (i < n && data[i] < 0x80) {
        ++i;
    }
    return i;
}

// The last LF or CR in [begin, end), or `end` when there is none.
std::size_t LastLineEnd(const unsigned char* data, std::size_t begin, std::size_t end) {
    for (std::size_t i = end; i > begin; --i) {
        if (data[i - 1] == '\n' || data[i - 1] == '\r') {
            return i - 1;
        }
    }
    return end;
}

} // namespace

void LegacyDetector::Feed(std::string_view bytes) {
    State& s = *state_;
    s.fed += bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();

    // The bytes outside ASCII, for the single-byte code pages: sixteen bytes
    // at a time, counted only where one of them is.
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, data + i, 8);
        std::memcpy(&b, data + i + 8, 8);
        if (((a | b) & kHighBits) != 0) {
            for (std::size_t k = 0; k < 16; ++k) {
                ++s.byteCounts[data[i + k]];
            }
        }
    }
    for (; i < n; ++i) {
        ++s.byteCounts[data[i]];
    }
    for (DoubleByteTrack& track : s.tracks) {
        track.Scan(data, n);
    }
    if (s.sampleFull) {
        return;
    }

    // The lines with bytes outside ASCII, for the sample.
    std::size_t lineStart = 0;
    i = 0;
    while (i < n) {
        if (!s.lineHigh) {
            // Lines of ASCII tell nothing: skip to the next byte outside
            // ASCII, noting where its line starts.
            const std::size_t high = FindHigh(data, i, n);
            if (const std::size_t end = LastLineEnd(data, i, high); end != high) {
                s.carry.clear();
                lineStart = end + 1;
            }
            if (high == n) {
                break;
            }
            s.lineHigh = true;
            i = high + 1;
        }
        const void* lf = std::memchr(data + i, '\n', n - i);
        const void* cr = std::memchr(data + i, '\r', n - i);
        const void* end = lf == nullptr ? cr : cr == nullptr ? lf : std::min(lf, cr);
        if (end == nullptr) {
            break;
        }
        const auto at = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - data);
        s.EndLine(bytes.substr(lineStart, at - lineStart));
        if (s.sampleFull) {
            return;
        }
        lineStart = i = at + 1;
    }
    // Keep the start of the unfinished line, as far as the sample could
    // take it.
    if (s.carry.size() < kSampleCap) {
        const std::string_view rest = bytes.substr(lineStart);
        s.carry.append(rest.substr(0, std::min(rest.size(), kSampleCap - s.carry.size())));
    }
}

LegacyDecision LegacyDetector::Decide(std::string_view languageHint, bool crOnlyLineEnds,
                                      Proposals proposals) const {
    const State& s = *state_;
    std::string sample = s.sample;
    if (s.lineHigh && !s.sampleFull &&
        (sample.empty() || sample.size() + s.carry.size() <= kSampleCap)) {
        sample.append(s.carry.substr(0, kSampleCap - sample.size()));
    }

    // What uchardet says.
    const std::string uchardetAnswer =
        proposals == Proposals::System ? proposals::UchardetAnswer(sample) : std::string();

    // Each code page checked once: valid over the whole table, and the
    // characters it yields from the sample.
    struct Check {
        int codePage;
        bool valid;
        bool fits;       // valid, and the characters are those of its language
        bool strong;     // enough characters to go by
        double evidence; // what real text bears out (Evidence)
    };
    std::vector<Check> checks;
    auto checkOf = [&](int codePage) -> Check {
        for (const Check& c : checks) {
            if (c.codePage == codePage) {
                return c;
            }
        }
        bool valid = false;
        if (codePage == kMacRoman) {
            valid = true; // every byte is a character
        } else if (IsDoubleByte(codePage)) {
            for (std::size_t k = 0; k < s.tracks.size(); ++k) {
                valid = valid || (kDoubleBytePages[k] == codePage && s.tracks[k].Valid());
            }
        } else if (const CodePageTable* table = charsets::TableFor(codePage)) {
            valid = true;
            for (int b = 0x80; b < 256; ++b) {
                valid = valid && (s.byteCounts[b] == 0 || table->bytes[b] == ByteKind::Single);
            }
        }
        Check check{codePage, valid, false, false, 0.0};
        if (valid) {
            const Profile profile = ProfileOf(sample, CharsetOf(codePage));
            check.evidence = Evidence(codePage, profile);
            check.fits = FitsScript(codePage, profile, sample) &&
                         (!IsWordPage(codePage) || check.evidence >= kMinPlausibleWords);
            // Enough to go by: characters enough, or words enough that all
            // read as words of the page's languages.
            check.strong = profile.nonAscii >= kMinEvidence ||
                           (IsWordPage(codePage) && profile.words.size() >= kMinWords &&
                            check.evidence == 1.0);
        }
        checks.push_back(check);
        return check;
    };
    // A CR-only table comes from a Mac: none of the single-byte Windows code
    // pages (detectors take Mac Roman for 1252).
    auto allowed = [&](int codePage) {
        return codePage != 0 && (!crOnlyLineEnds || IsDoubleByte(codePage));
    };
    // Korean syllables read as Chinese, or Chinese read as Korean: where
    // real text bears out one reading well and the other clearly less, the
    // other does not fit.
    auto bornOut = [&](int codePage, int rival) {
        const Check c = checkOf(codePage);
        const Check r = checkOf(rival);
        return c.fits && c.evidence >= kMinBornOut && c.evidence - r.evidence >= kMinLead;
    };
    // Mac Roman and the Latin Windows code pages are told apart only by the
    // characters they yield: where Mac Roman fits as well, neither is sure.
    auto fits = [&](int codePage) {
        if (!allowed(codePage) || !checkOf(codePage).fits) {
            return false;
        }
        if ((codePage == 936 || codePage == 950) && bornOut(949, codePage)) {
            return false;
        }
        if (codePage == 949 && (bornOut(936, 949) || bornOut(950, 949))) {
            return false;
        }
        return (codePage != 1250 && codePage != 1252) || !checkOf(kMacRoman).fits;
    };
    // The code pages that share the answer's byte structure: where one
    // fits, the other may too.
    auto rivalsOf = [&](int codePage) {
        std::vector<int> rivals;
        if (IsDoubleByte(codePage)) {
            rivals.assign(std::begin(kDoubleBytePages), std::end(kDoubleBytePages));
        } else {
            rivals.assign(std::begin(kSingleBytePages), std::end(kSingleBytePages));
        }
        std::erase(rivals, codePage);
        return rivals;
    };
    auto rivalFits = [&](int codePage) {
        for (int rival : rivalsOf(codePage)) {
            if (fits(rival)) {
                return true;
            }
        }
        return false;
    };

    // An ISO 8859 answer stands for its Windows superset only where no byte
    // of the table is a letter in the ISO set that the Windows set reads
    // otherwise (Greek Ά is B6 in ISO-8859-7, ¶ in 1253).
    auto windowsOf = [&](std::string_view answer, int codePage) {
        for (unsigned char b : IsoLettersReadOtherwise(answer)) {
            if (s.byteCounts[b] != 0) {
                return 0;
            }
        }
        return codePage;
    };
    const int fromUchardet = windowsOf(uchardetAnswer, CodePageOfUchardetAnswer(uchardetAnswer));
    const int hinted = CodePageOfHint(languageHint);

    // Whether the table's characters settle a code page.
    auto settled = [&](int codePage) {
        // A Greek letter of ISO-8859-7 that 1253 reads otherwise (Ά is B6
        // there, ¶ in 1253).
        if (codePage == 1253) {
            for (unsigned char b : IsoLettersReadOtherwise("ISO-8859-7")) {
                if (s.byteCounts[b] != 0) {
                    return false;
                }
            }
        }
        return true;
    };

    // The set of uchardet's answer where it names no code page we give and
    // holds, found once: it costs a decoding of the whole sample.
    std::optional<std::optional<Charset>> unmapped;
    auto unmappedHolding = [&]() -> const std::optional<Charset>& {
        if (!unmapped) {
            unmapped = fromUchardet == 0 ? HoldingSetOfUnmappedAnswer(uchardetAnswer, sample)
                                         : std::nullopt;
        }
        return *unmapped;
    };
    int answer = 0;
    // uchardet's answer, where the bytes bear it out and no code page of the
    // same structure holds as well.
    if (fits(fromUchardet) && checkOf(fromUchardet).strong && settled(fromUchardet) &&
        !rivalFits(fromUchardet)) {
        answer = fromUchardet;
    }
    // A double-byte answer that real text does not bear out, where it bears
    // out another of the same structure (Korean syllables that GBK reads as
    // Han characters): that one, where it fits alone.
    if (answer == 0 && IsDoubleByte(fromUchardet)) {
        std::vector<int> fitting;
        for (int codePage : kDoubleBytePages) {
            if (fits(codePage) && checkOf(codePage).strong) {
                fitting.push_back(codePage);
            }
        }
        const bool singleByte =
            std::any_of(std::begin(kSameTextOrder), std::end(kSameTextOrder), fits) || fits(1251) ||
            fits(1253) || checkOf(kMacRoman).fits;
        if (fitting.size() == 1 && !singleByte) {
            answer = fitting.front();
        }
    }
    // Between the answers that hold and the code pages of the same structure
    // that hold as well, the user's language breaks the tie.
    std::vector<int> ties;
    auto addTie = [&](int codePage) {
        if (codePage != 0 && fits(codePage) &&
            std::find(ties.begin(), ties.end(), codePage) == ties.end()) {
            ties.push_back(codePage);
        }
    };
    if (fits(fromUchardet)) {
        addTie(fromUchardet);
        for (int rival : rivalsOf(fromUchardet)) {
            addTie(rival);
        }
    }
    // ISO-8859-2 holds the Central European letters elsewhere than 1250:
    // without a detector to tell them apart, where it reads the table as
    // plausibly, and otherwise, 1250 is not told.
    std::optional<bool> isoRival;
    auto heldByIso = [&](int codePage) {
        if (codePage != 1250 || !uchardetAnswer.empty()) {
            return false;
        }
        if (!isoRival) {
            const std::optional<Charset> iso = CharsetByName("ISO-8859-2");
            isoRival = !ReadAlike({1250, kIso88592}, s.byteCounts) && iso &&
                       FitsScript(1250, ProfileOf(sample, *iso), sample);
        }
        return *isoRival;
    };
    // Where uchardet's answer settles nothing, every code page the detector
    // names is a candidate, and the Latin ones it does not name are rivals,
    // as without a proposal; a set uchardet names that we do not give is a
    // rival where it holds and reads the table otherwise.
    auto unmappedRival = [&](int codePage) {
        const std::optional<Charset>& holding = unmappedHolding();
        return holding &&
               DecodeToUtf8(sample, *holding) != DecodeToUtf8(sample, CharsetOf(codePage));
    };
    if (answer == 0) {
        // The single-byte pages first, the Latin ones in the order of the
        // pages that read alike: where a few bytes fit both, a pair of them
        // is likelier one character of a Latin page than a Han character
        // (the likeliest set shows the names and cuts them).
        for (int codePage : kSameTextOrder) {
            addTie(codePage);
        }
        for (int codePage : kSingleBytePages) {
            addTie(codePage);
        }
        for (int codePage : kDoubleBytePages) {
            addTie(codePage);
        }
        // What the table's characters do not settle is no candidate; of the
        // rest, one with enough characters to go by that fits alone is the
        // answer (the others stay for the likeliest sets).
        std::erase_if(ties, [&](int codePage) { return !settled(codePage); });
        std::vector<int> strong = ties;
        std::erase_if(strong, [&](int codePage) { return !checkOf(codePage).strong; });
        if (strong.size() == 1 && IsMeasured(strong.front()) && !heldByIso(strong.front()) &&
            !unmappedRival(strong.front())) {
            answer = strong.front();
        }
    }
    // The hint picks only a code page measured to be found right, whose
    // characters are settled.
    if (answer == 0 && hinted != 0 && IsMeasured(hinted) && checkOf(hinted).strong &&
        settled(hinted) && !heldByIso(hinted) &&
        std::find(ties.begin(), ties.end(), hinted) != ties.end()) {
        answer = hinted;
    }
    // Where the code pages that fit the table are Latin ones that read every
    // byte of it alike (München, Köln and Süd in 1250, 1252 and 1257), its
    // text is known whichever is named: the locale's, else the first of
    // kSameTextOrder.
    if (answer == 0 && !checkOf(kMacRoman).fits) {
        std::vector<int> fitting;
        for (int codePage : kDoubleBytePages) {
            if (fits(codePage)) {
                fitting.push_back(codePage);
            }
        }
        const bool doubleByte = !fitting.empty();
        for (int codePage : kSameTextOrder) {
            if (fits(codePage)) {
                fitting.push_back(codePage);
            }
        }
        for (int codePage : {1251, 1253}) {
            if (fits(codePage)) {
                fitting.push_back(codePage);
            }
        }
        if (!doubleByte && fitting.size() >= 2 && ReadAlike(fitting, s.byteCounts)) {
            answer = std::find(fitting.begin(), fitting.end(), hinted) != fitting.end() &&
                             !heldByIso(hinted)
                         ? hinted
                         : fitting.front();
            answer = heldByIso(answer) ? 0 : answer;
        }
    }
    if (answer == 0 && crOnlyLineEnds && ties.empty() && checkOf(kMacRoman).fits &&
        checkOf(kMacRoman).strong && !checkOf(1252).fits && !checkOf(1250).fits) {
        answer = kMacRoman; // the Mac's own set, and no Windows one fits
    }

    // The likeliest sets for a message: what holds, what the user's language
    // suggests, what uchardet said that is at least valid.
    std::vector<Charset> likely;
    auto addLikely = [&](const Charset& charset) {
        if (!charset.name.empty() &&
            std::none_of(likely.begin(), likely.end(),
                         [&](const Charset& c) { return c.name == charset.name; })) {
            likely.push_back(charset);
        }
    };
    // A measured code page when it holds (or, with `validEnough`, when it is
    // valid); any other kept code page when it is valid.
    auto addCodePage = [&](int codePage, bool validEnough) {
        const bool macRoman = codePage == kMacRoman;
        if (codePage == 0 || charsets::TableFor(codePage) == nullptr ||
            (!allowed(codePage) && !macRoman)) {
            return;
        }
        const Check c = checkOf(codePage);
        const bool holds = macRoman ? c.fits && c.strong : fits(codePage);
        if (validEnough || !IsMeasured(codePage) ? c.valid : holds) {
            addLikely(CharsetOf(codePage));
        }
    };
    addCodePage(answer, false);
    for (int codePage : ties) {
        addCodePage(codePage, false);
    }
    addCodePage(kMacRoman, false);
    addCodePage(hinted, false);
    addCodePage(fromUchardet, true);
    if (fromUchardet == 0) {
        if (const int windows = WindowsSupersetOf(uchardetAnswer); windows != 0) {
            addCodePage(windows, true);
        } else if (const std::optional<Charset>& charset = unmappedHolding()) {
            if (charset->convert || checkOf(charset->codePage).valid) {
                addLikely(*charset);
            }
        }
    }

    LegacyDecision decision;
    for (const Charset& charset : likely) {
        if (decision.likely.size() < 3) {
            decision.likely.push_back(charset.name);
        }
    }
    if (answer != 0) {
        decision.sure = true;
        decision.charset = CharsetOf(answer);
        return decision;
    }
    // Not sure: the bytes stay and no .cpg is written; names are shown and
    // cut by the likeliest guess.
    decision.charset.convert = false;
    decision.charset.cut = CutRule::SingleByte;
    if (!likely.empty()) {
        decision.charset.codePage = likely.front().codePage;
        decision.charset.decoding = likely.front().decoding;
        decision.charset.systemName = likely.front().systemName;
        if (!likely.front().convert) {
            decision.charset.cut = likely.front().cut;
        }
    }
    return decision;
}

std::u32string CodePoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        out.push_back(c);
        i += length;
    }
    return out;
}

} // namespace varnoke
