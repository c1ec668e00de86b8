// The detector's catalogue of code pages: which ones it names, and what
// uchardet's answers, the user's language and the ISO 8859 sets stand for.
#include "text/detect/CodePages.h"

#include <algorithm>
#include <utility>

#include "text/CharsetData.h"
#include "text/CharsetTables.h"

namespace varnoke::detect {

using charsets::ByteKind;
using charsets::CodePageTable;

bool IsDoubleByte(int codePage) {
    return std::find(std::begin(kDoubleBytePages), std::end(kDoubleBytePages), codePage) !=
           std::end(kDoubleBytePages);
}

// 1254 and 1257 are named one by one because kSingleBytePages, which also supplies the rivals in
// RivalsOf, leaves them out.
bool IsMeasured(int codePage) {
    return IsDoubleByte(codePage) || codePage == kMacRoman || codePage == 1254 ||
           codePage == 1257 ||
           std::find(std::begin(kSingleBytePages), std::end(kSingleBytePages), codePage) !=
               std::end(kSingleBytePages);
}

// For these pages Checks::Of also demands a minimum share of plausible words before a page fits;
// for the others the script check decides alone.
bool IsWordPage(int codePage) {
    return codePage == 1250 || codePage == 1252 || codePage == 1254 || codePage == 1257 ||
           codePage == kMacRoman;
}

// Names are compared exactly, case included. The result is not final: Checks turns it back to 0
// when the table holds a byte that IsoLettersReadOtherwise lists for the answer, and with 0 it
// tries the answer as a character set of its own.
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

int CodePageOfHint(std::string_view hint) {
    if (hint.empty()) {
        return 0;
    }
    // These must be tested before the hint is cut to its language: "zh-TW" would become "zh" and
    // give 936 instead of 950.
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
    // Without a '-' find returns npos and substr keeps the whole hint. "pt-BR" becomes "pt" and
    // gives 1252.
    const std::string_view language = hint.substr(0, hint.find('-'));
    for (const auto& [name, codePage] : kMap) {
        if (language == name) {
            return codePage;
        }
    }
    return 0;
}

// None of these names is in the map of CodePageOfUchardetAnswer, which gives 0 for them.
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

// The lists are computed from the code page tables on the first call and kept in function statics,
// so the returned reference stays valid, also for an answer without a list.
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
            // In the ISO 8859 sets 80 to 9F are control codes, so letters can only start at A0. If
            // either table is null the loop never runs and the pair's list stays empty.
            for (int b = 0xA0; b < 256 && iso != nullptr && windows != nullptr; ++b) {
                const char32_t c = iso->characters[b];
                const unsigned kind = charsets::CharacterClass(c) & 0xF;
                // The range test relies on the letter kinds being numbered without a gap from
                // kKindUpper to kKindOtherLetter; a kind that is no letter must not be placed
                // between them.
                const bool letter =
                    kind >= charsets::kKindUpper && kind <= charsets::kKindOtherLetter;
                // Only letters count, so a symbol that differs does not rule out the Windows page.
                // A1 is Ą in ISO-8859-2 but a caron in 1250, so it is listed; ISO-8859-1 and 1252
                // agree from A0 on, so their list is empty.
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

// Mac Roman has its own source; any other number goes to KeptCharset as it is, so callers pass a
// page of the catalogue.
Charset CharsetOf(int codePage) {
    return codePage == kMacRoman ? charsets::MacRomanCharset() : charsets::KeptCharset(codePage);
}

} // namespace varnoke::detect
