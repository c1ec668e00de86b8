// The plausibility profile of a decoding, and what it says of a code page:
// each character classed and weighed in its line's context, the words and
// syllables gathered for what real text bears out.
#include "text/detect/Profile.h"

#include <algorithm>
#include <vector>

#include "text/detect/CodePages.h"
#include "text/detect/WordEvidence.h"

namespace varnoke {

// The code points of valid UTF-8 (the decodings the detector weighs).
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

namespace detect {
namespace {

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

} // namespace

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

namespace {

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

} // namespace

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

} // namespace detect
} // namespace varnoke
