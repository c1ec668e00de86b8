/*
 * Names, recognises and checks character sets, and passes each around as a Charset value whose
 * fields say how bytes decode, whether they are converted and where they may be cut. A user's name
 * is resolved in stages, first to an embedded set through its number or alias, then to one of the
 * system's converters. The first bytes of a table are matched against byte-order marks and the NUL
 * pattern of UTF-16. The cut, validity and binary checks work on bytes alone, and the language
 * hints come from the locale or the code page. The functions keep no state between calls, so they
 * need no order.
 */
#include "text/Charset.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "text/Utf8.h"

#include "text/CharsetTables.h"
#include "text/SystemCharsets.h"
#include "text/SystemLocale.h"

namespace varnoke {

// Form None, form Utf8 and number 65001 all end here, so the values they give compare equal.
Charset Utf8Charset() {
    Charset charset;
    charset.name = "UTF-8";
    charset.codePage = 65001;
    charset.decoding = Decoding::Utf8;
    charset.convert = false;
    charset.cpg = "UTF-8";
    charset.cut = CutRule::Utf8;
    return charset;
}

Charset UnicodeCharset(UnicodeForm form) {
    Charset charset;
    switch (form) {
    case UnicodeForm::None:
    case UnicodeForm::Utf8:
        return Utf8Charset();
    case UnicodeForm::Utf16LE:
        charset.name = "UTF-16LE", charset.codePage = 1200, charset.decoding = Decoding::Utf16LE;
        break;
    case UnicodeForm::Utf16BE:
        charset.name = "UTF-16BE", charset.codePage = 1201, charset.decoding = Decoding::Utf16BE;
        break;
    case UnicodeForm::Utf32LE:
        charset.name = "UTF-32LE", charset.codePage = 12000, charset.decoding = Decoding::Utf32LE;
        break;
    case UnicodeForm::Utf32BE:
        charset.name = "UTF-32BE", charset.codePage = 12001, charset.decoding = Decoding::Utf32BE;
        break;
    }
    // The .cpg text and the cut rule describe the bytes the engine stores, which are UTF-8 after
    // conversion, not the UTF-16 or UTF-32 that was read.
    charset.convert = true;
    charset.cpg = "UTF-8";
    charset.cut = CutRule::Utf8;
    return charset;
}

namespace {

bool StartsWith(std::string_view bytes, std::string_view mark) {
    return bytes.size() >= mark.size() && bytes.substr(0, mark.size()) == mark;
}

// True when the first line of `bytes`, read as 16-bit code units of the
// given order, holds at least one unit and every unit has a NUL high byte and
// a non-NUL low byte.
bool FirstLineIsNulInterleaved(std::string_view bytes, bool littleEndian) {
    // An odd last byte is half a code unit and is left out.
    const std::size_t units = bytes.size() / 2;
    std::size_t count = 0;
    for (std::size_t i = 0; i < units; ++i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        const unsigned char low = littleEndian ? a : b;
        const unsigned char high = littleEndian ? b : a;
        // The line end is looked for as a whole unit. In little-endian order the bytes 61 00 62 00
        // 0A 00 count two units and stop at the LF, giving true; read as big-endian, the first
        // unit has the high byte 61 and the answer is false at once.
        if (high == 0 && (low == '\n' || low == '\r')) {
            break;
        }
        if (high != 0 || low == 0) {
            return false;
        }
        ++count;
    }
    // An empty first line, or a sample of fewer than two bytes, proves nothing and gives false.
    return count > 0;
}

} // namespace

StartOfTable SniffStart(std::string_view firstBytes) {
    using namespace std::string_view_literals;
    // The longer mark has to be tried first: FF FE 00 00 also starts with the UTF-16LE mark FF FE.
    // The sv suffix keeps the NULs in the literal, where a plain C string would end at the first
    // one.
    if (StartsWith(firstBytes, "\xFF\xFE\0\0"sv)) {
        return {UnicodeForm::Utf32LE, 4};
    }
    if (StartsWith(firstBytes, "\0\0\xFE\xFF"sv)) {
        return {UnicodeForm::Utf32BE, 4};
    }
    if (StartsWith(firstBytes, "\xEF\xBB\xBF"sv)) {
        return {UnicodeForm::Utf8, 3};
    }
    if (StartsWith(firstBytes, "\xFF\xFE"sv)) {
        return {UnicodeForm::Utf16LE, 2};
    }
    if (StartsWith(firstBytes, "\xFE\xFF"sv)) {
        return {UnicodeForm::Utf16BE, 2};
    }
    // Without a mark, the two orders cannot both hold, since one needs the NUL second in each unit
    // and the other needs it first. The mark length stays 0, so no bytes are taken for a mark.
    if (FirstLineIsNulInterleaved(firstBytes, true)) {
        return {UnicodeForm::Utf16LE, 0};
    }
    if (FirstLineIsNulInterleaved(firstBytes, false)) {
        return {UnicodeForm::Utf16BE, 0};
    }
    return {};
}

namespace {

// Changes ASCII letters only, whatever the C locale is; bytes from 0x80 up pass through unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `prefix` must already be in lower case, because only `text` is folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The number of a name that spells a Windows code page: "1252", "CP1252",
// "cp-1252", "windows-1252", "WIN1252", "MS932", and "IBM850" for the OEM
// code pages. 0 when it is not one.
int WindowsNumber(std::string_view name) {
    // A prefix that matches but leaves something other than a number does not end the search. The
    // empty prefix comes last and takes bare numbers such as "1252".
    for (std::string_view prefix : {"windows", "win", "cp", "ms", "ibm", ""}) {
        if (!StartsWithNoCase(name, prefix)) {
            continue;
        }
        std::string_view rest = name.substr(prefix.size());
        // One separator is dropped, and only after a real prefix: "windows-1252" leaves "-1252",
        // then "1252", but a bare "-1252" is no number.
        if (!prefix.empty() && !rest.empty() && (rest[0] == '-' || rest[0] == '_')) {
            rest.remove_prefix(1);
        }
        // Five digits at most keep the number well inside an int. Refusing a leading zero means
        // that 0 can only mean "not a code page".
        if (rest.empty() || rest.size() > 5 || rest[0] == '0') {
            continue;
        }
        int number = 0;
        bool digits = true;
        for (char c : rest) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            number = number * 10 + (c - '0');
        }
        // "IBM850" gives 850, but "IBM1047" is refused here, and the empty prefix then refuses it
        // too, so the result is 0.
        if (digits && (prefix != "ibm" || number < 1000)) {
            return number;
        }
    }
    return 0;
}

// The names of the embedded sets that are not kept code pages.
constexpr std::pair<int, const char*> kConvertedNames[] = {
    {10000, "MACINTOSH"},   {20866, "KOI8-R"},      {21866, "KOI8-U"},     {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
};

// Other names of the embedded sets, compared by their letters and digits
// alone, case-blind ("Shift_JIS" is "shiftjis"). The kept code pages are
// also found by their numbers (WindowsNumber), the other sets by their names.
constexpr std::pair<const char*, int> kAliases[] = {
    {"utf8", 65001},      {"utf16le", 1200},      {"utf16be", 1201},   {"utf32le", 12000},
    {"utf32be", 12001},   {"shiftjis", 932},      {"sjis", 932},       {"mskanji", 932},
    {"csshiftjis", 932},  {"xsjis", 932},         {"windows31j", 932}, {"cswindows31j", 932},
    {"euckr", 949},       {"ksc56011987", 949},   {"ksc5601", 949},    {"uhc", 949},
    {"cseuckr", 949},     {"gbk", 936},           {"gb2312", 936},     {"euccn", 936},
    {"csgb2312", 936},    {"xgbk", 936},          {"big5", 950},       {"csbig5", 950},
    {"xbig5", 950},       {"macintosh", 10000},   {"mac", 10000},      {"macroman", 10000},
    {"xmacroman", 10000}, {"csmacintosh", 10000}, {"koi8r", 20866},    {"cskoi8r", 20866},
    {"koi8", 20866},      {"koi8u", 21866},       {"latin1", 28591},   {"l1", 28591},
    {"latin2", 28592},    {"l2", 28592},          {"latin3", 28593},   {"l3", 28593},
    {"latin4", 28594},    {"l4", 28594},          {"cyrillic", 28595}, {"arabic", 28596},
    {"greek", 28597},     {"hebrew", 28598},      {"latin5", 28599},   {"l5", 28599},
    {"latin7", 28603},    {"latin9", 28605},      {"iso88591", 28591}, {"iso88592", 28592},
    {"iso88593", 28593},  {"iso88594", 28594},    {"iso88595", 28595}, {"iso88596", 28596},
    {"iso88597", 28597},  {"iso88598", 28598},    {"iso88599", 28599}, {"iso885913", 28603},
    {"iso885915", 28605},
};

// Dropping everything but ASCII letters and digits makes "ISO_8859-1" and "iso8859-1" the same
// "iso88591". Entries in kAliases must be spelled in this form or they can never match.
std::string Folded(std::string_view name) {
    std::string folded;
    for (char c : name) {
        const char lower = Lower(c);
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
            folded += lower;
        }
    }
    return folded;
}

// The embedded set of a number: a Unicode form, a kept code page or another
// embedded set; nullopt for another number.
std::optional<Charset> EmbeddedCharset(int number) {
    switch (number) {
    case 65001:
        return Utf8Charset();
    case 1200:
        return UnicodeCharset(UnicodeForm::Utf16LE);
    case 1201:
        return UnicodeCharset(UnicodeForm::Utf16BE);
    case 12000:
        return UnicodeCharset(UnicodeForm::Utf32LE);
    case 12001:
        return UnicodeCharset(UnicodeForm::Utf32BE);
    default:
        break;
    }
    // Kept pages are asked for before kConvertedNames, so a number found here keeps its bytes and
    // is not converted to UTF-8.
    if (charsets::IsKeptPage(number)) {
        return charsets::KeptCharset(number);
    }
    for (const auto& [codePage, name] : kConvertedNames) {
        if (codePage == number) {
            return charsets::ConvertedCharset(codePage, name);
        }
    }
    return std::nullopt;
}

// The number is tried first, so "CP1252" needs no alias. A number without an embedded set is not
// yet a failure: the alias search still runs, and after it the caller can turn to the system's
// sets.
std::optional<Charset> EmbeddedCharsetByName(std::string_view name) {
    if (const int number = WindowsNumber(name); number != 0) {
        if (std::optional<Charset> charset = EmbeddedCharset(number)) {
            return charset;
        }
    }
    const std::string folded = Folded(name);
    for (const auto& [alias, codePage] : kAliases) {
        if (folded == alias) {
            return EmbeddedCharset(codePage);
        }
    }
    return std::nullopt;
}

// A system set that the engine can decode itself, as a Unicode form or by an embedded table, is
// given as that set. Only the rest are left to the system's converter, so one set does not get two
// decodings depending on the name used.
std::optional<Charset> CharsetOfSystemSet(const system_charsets::SystemCharset& set) {
    if (set.form != UnicodeForm::None) {
        return UnicodeCharset(set.form);
    }
    if (set.embeddedPage != 0) {
        return EmbeddedCharset(set.embeddedPage);
    }
    Charset charset;
    charset.name = set.standardName;
    charset.codePage = set.windowsNumber;
    charset.decoding = Decoding::System;
    charset.systemName = set.converter;
    charset.convert = true;
    charset.cpg = "UTF-8";
    charset.cut = CutRule::Utf8;
    return charset;
}

} // namespace

std::optional<Charset> CharsetByName(std::string_view name) {
    // The bound on the length keeps overlong input away from the lookups below.
    if (name.empty() || name.size() > 64) {
        return std::nullopt;
    }
    for (char c : name) {
        // A converter would read options after a comma; no name holds these.
        if (c == ',' || c == '=' || static_cast<unsigned char>(c) < 0x20) {
            return std::nullopt;
        }
    }
    // Embedded sets win over system ones, so a name known to both decodes the same way in every
    // build.
    if (std::optional<Charset> charset = EmbeddedCharsetByName(name)) {
        return charset;
    }
    // Other Windows numbers by the system's Windows names: "20127" is
    // "windows-20127".
    if (const int number = WindowsNumber(name); number != 0) {
        if (const auto set =
                system_charsets::FindSystemCharset("windows-" + std::to_string(number))) {
            return CharsetOfSystemSet(*set);
        }
    }
    if (const auto set = system_charsets::FindSystemCharset(std::string(name))) {
        return CharsetOfSystemSet(*set);
    }
    return std::nullopt;
}

std::string EmbeddedCharsetNames() {
    std::string names = "UTF-8, UTF-16LE, UTF-16BE, UTF-32LE, UTF-32BE";
    for (const charsets::EmbeddedTable& table : charsets::EmbeddedTables()) {
        // The name is taken from the resolved set, not from the table, and a table whose number
        // EmbeddedCharset does not know is left out of the list.
        if (std::optional<Charset> charset = EmbeddedCharset(table.codePage)) {
            names += ", " + charset->name;
        }
    }
    return names;
}

bool ReadsSystemCharsets() {
    return system_charsets::HasSystemCharsets();
}

namespace {

// All bounds are inclusive. Lead and trail ranges overlap, and trail bytes may also be ASCII
// letters, so a byte's role depends on what comes before it.
struct DoubleByteRanges {
    unsigned char leadLow1, leadHigh1, leadLow2, leadHigh2;
    unsigned char trailLow1, trailHigh1, trailLow2, trailHigh2, trailLow3, trailHigh3;

    bool IsLead(unsigned char b) const {
        return (b >= leadLow1 && b <= leadHigh1) || (b >= leadLow2 && b <= leadHigh2);
    }
    bool IsTrail(unsigned char b) const {
        return (b >= trailLow1 && b <= trailHigh1) || (b >= trailLow2 && b <= trailHigh2) ||
               (b >= trailLow3 && b <= trailHigh3);
    }
};

// The byte ranges of the two-byte characters (an empty second or third
// range repeats the first).
constexpr DoubleByteRanges kCp932{0x81, 0x9F, 0xE0, 0xFC, 0x40, 0x7E, 0x80, 0xFC, 0x40, 0x7E};
constexpr DoubleByteRanges kCp936{0x81, 0xFE, 0x81, 0xFE, 0x40, 0x7E, 0x80, 0xFE, 0x40, 0x7E};
// The trail bytes are A to Z, a to z and 0x81 to 0xFE; the ASCII punctuation between the letters
// is never a trail byte here.
constexpr DoubleByteRanges kCp949{0x81, 0xFE, 0x81, 0xFE, 0x41, 0x5A, 0x61, 0x7A, 0x81, 0xFE};
constexpr DoubleByteRanges kCp950{0x81, 0xFE, 0x81, 0xFE, 0x40, 0x7E, 0xA1, 0xFE, 0x40, 0x7E};

// Scans from the start, because a byte near the limit cannot be told to be lead or trail by
// itself. For B0 A1 B0 A1 in 949 with a limit of 3, `i` goes to 2, the next character would end at
// 4, and the cut falls at 2.
std::size_t DoubleByteCut(std::string_view text, std::size_t maxBytes,
                          const DoubleByteRanges& ranges) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        // The trail byte is looked up in the whole text, even past `maxBytes`. Text already cut at
        // the limit would make a split character look like a lone lead byte, and half of it would
        // be kept.
        if (ranges.IsLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() &&
            ranges.IsTrail(static_cast<unsigned char>(text[i + 1]))) {
            length = 2;
        }
        if (i + length > maxBytes) {
            break;
        }
        i += length;
    }
    return i;
}

} // namespace

std::size_t SafeCut(std::string_view text, std::size_t maxBytes, const Charset& charset) {
    // Text that fits is returned whole without a scan. Past this point `maxBytes` is less than the
    // size, so returning it for single-byte sets stays within the text.
    if (text.size() <= maxBytes) {
        return text.size();
    }
    switch (charset.cut) {
    case CutRule::Utf8:
        return Utf8SafeCut(text, maxBytes);
    case CutRule::Cp932:
        return DoubleByteCut(text, maxBytes, kCp932);
    case CutRule::Cp936:
        return DoubleByteCut(text, maxBytes, kCp936);
    case CutRule::Cp949:
        return DoubleByteCut(text, maxBytes, kCp949);
    case CutRule::Cp950:
        return DoubleByteCut(text, maxBytes, kCp950);
    case CutRule::SingleByte:
        break;
    }
    return maxBytes;
}

namespace {

// Each line starts with no lead byte pending, so lines are checked independently. A lead byte
// still pending at the end has lost its trail and makes the line invalid, even when the scan found
// no bad byte.
bool IsValidInTable(std::string_view line, const charsets::CodePageTable& table) {
    unsigned char pending = 0;
    return table.FirstInvalid(reinterpret_cast<const unsigned char*>(line.data()), line.size(),
                              pending) == charsets::CodePageTable::kAllValid &&
           pending == 0;
}

} // namespace

bool IsValidLine(std::string_view line, const Charset& charset) {
    switch (charset.decoding) {
    case Decoding::Utf8:
        return IsValidUtf8(line);
    case Decoding::Table:
        if (const charsets::CodePageTable* table = charsets::TableOf(charset)) {
            return IsValidInTable(line, *table);
        }
        return false;
    case Decoding::System: {
        // A converter is opened for every line checked, and the converted text is thrown away:
        // only success counts. A converter that does not open also gives false.
        system_charsets::SystemTranscoder transcoder;
        std::string out;
        return transcoder.Open(charset.systemName, false) && transcoder.Convert(line, out, true);
    }
    case Decoding::None:
    case Decoding::Utf16LE:
    case Decoding::Utf16BE:
    case Decoding::Utf32LE:
    case Decoding::Utf32BE:
        // The lines of UTF-16 and UTF-32 are found only after conversion.
        return false;
    }
    return false;
}

bool HoldsBinaryBytes(std::string_view bytes) {
    for (char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for below
        // 0x20, so all non-ASCII text would count as binary without this cast.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\v' && b != '\f' && b != '\r' &&
            b != 0x1A && b != 0x1B) {
            return true;
        }
    }
    return false;
}

std::string LanguageHintFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::size_t end = locale.find_first_of(".@");
    // Without a "." or "@", `end` is npos and the whole locale is kept.
    const std::string_view base = locale.substr(0, end);
    const std::size_t underscore = base.find_first_of("_-");
    const std::string_view language = base.substr(0, underscore);
    // This turns away "C" and "POSIX", as well as "C.UTF-8", whose codeset is already cut off.
    if (language.size() < 2 || language.size() > 3) {
        return {};
    }
    std::string hint;
    for (char c : language) {
        const char lower = Lower(c);
        if (lower < 'a' || lower > 'z') {
            return {};
        }
        hint += lower;
    }
    // Only these regions are kept, as they point to Big5 rather than GBK: "zh_tw.UTF-8" gives
    // "zh-TW", while "zh_CN" gives plain "zh". The spelling must match what LanguageHintOfCodePage
    // gives for 950.
    if (hint == "zh" && underscore != std::string_view::npos) {
        std::string region;
        for (char c : base.substr(underscore + 1)) {
            region += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        if (region == "TW" || region == "HK" || region == "MO") {
            hint += "-" + region;
        }
    }
    return hint;
}

std::string LanguageHintOfCodePage(int codePage) {
    static constexpr std::pair<int, const char*> kLanguages[] = {
        {874, "th"},  {932, "ja"},  {936, "zh"},  {949, "ko"},  {950, "zh-TW"},
        {1250, "pl"}, {1251, "ru"}, {1252, "en"}, {1253, "el"}, {1254, "tr"},
        {1255, "he"}, {1256, "ar"}, {1257, "lt"}, {1258, "vi"},
    };
    for (const auto& [number, language] : kLanguages) {
        if (number == codePage) {
            return language;
        }
    }
    return {};
}

std::string SystemLanguageHint() {
    return system_locale::LocaleFromEnvironment()
               ? LanguageHintFromEnvironment()
               : LanguageHintOfCodePage(system_locale::AnsiCodePage());
}

std::string LanguageHintFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable that is set and not empty decides, even when it yields no language:
        // LC_ALL=C with LANG=ko_KR.UTF-8 gives an empty hint, not "ko".
        if (value != nullptr && *value != '\0') {
            return LanguageHintFromLocale(value);
        }
    }
    return {};
}

} // namespace varnoke
