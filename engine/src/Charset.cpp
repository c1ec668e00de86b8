/*
 * Turns a character set's name, or the first bytes of a table, into a description of the text, and
 * answers questions about bytes in such a set. CharsetByName leads a name through WindowsNumber
 * and ICU's canonical name to CharsetOfConverter, which picks a ready-made record or fills a
 * general one. A record either keeps the table's bytes or has convert set, and then its .cpg and
 * cut rule describe the UTF-8 they become. SafeCut and IsValidLine take a finished record and
 * choose their method from it. Nothing is remembered here between calls; the code page tables live
 * in CharsetTables.
 */
#include "Charset.h"

#include <cstdlib>
#include <cstring>

#include <unicode/ucnv.h>
#include <varnoke/values.h>

#include "CharsetTables.h"

namespace varnoke {

Charset Utf8Charset() {
    Charset charset;
    charset.name = "UTF-8";
    charset.icuName = "UTF-8";
    charset.codePage = 65001;
    charset.convert = false;
    charset.cpg = "UTF-8";
    charset.cut = CutRule::Utf8;
    return charset;
}

// None counts as UTF-8; the other four forms are marked for conversion.
Charset UnicodeCharset(UnicodeForm form) {
    Charset charset;
    switch (form) {
    case UnicodeForm::None:
    case UnicodeForm::Utf8:
        return Utf8Charset();
    case UnicodeForm::Utf16LE:
        charset.name = "UTF-16LE", charset.codePage = 1200;
        break;
    case UnicodeForm::Utf16BE:
        charset.name = "UTF-16BE", charset.codePage = 1201;
        break;
    case UnicodeForm::Utf32LE:
        charset.name = "UTF-32LE", charset.codePage = 12000;
        break;
    case UnicodeForm::Utf32BE:
        charset.name = "UTF-32BE", charset.codePage = 12001;
        break;
    }
    // CharsetOfConverter recognizes a form by comparing ICU's canonical name with this one, so the
    // names above must stay spelled as ICU spells them.
    charset.icuName = charset.name;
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
    // An odd last byte belongs to no whole unit and is not looked at.
    const std::size_t units = bytes.size() / 2;
    std::size_t count = 0;
    for (std::size_t i = 0; i < units; ++i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        const unsigned char low = littleEndian ? a : b;
        const unsigned char high = littleEndian ? b : a;
        // Tested before the unit is counted: the bytes 41 00 0A 00 in little-endian order count
        // one unit and give true, while a line end at the very start leaves the count at 0 and
        // gives false.
        if (high == 0 && (low == '\n' || low == '\r')) {
            break;
        }
        if (high != 0 || low == 0) {
            return false;
        }
        ++count;
    }
    return count > 0;
}

} // namespace

// The number beside each form is the length of its byte order mark, 0 where the form was told from
// the NUL bytes alone. The marks go first, as they settle the form without a look at the line.
StartOfTable SniffStart(std::string_view firstBytes) {
    using namespace std::string_view_literals;
    // Must come before the UTF-16LE test: FF FE 00 00 also starts with FF FE and would be taken
    // for that shorter mark. The sv literals keep the NULs, at which a plain C string would end.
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
    if (FirstLineIsNulInterleaved(firstBytes, true)) {
        return {UnicodeForm::Utf16LE, 0};
    }
    if (FirstLineIsNulInterleaved(firstBytes, false)) {
        return {UnicodeForm::Utf16BE, 0};
    }
    return {};
}

namespace {

// Changes ASCII letters only, whatever the C locale is; other bytes come back as they were.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only `text` is lowered, so `prefix` must be given in lower case.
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
// "cp-1252", "windows-1252", "WIN1252", "MS932". 0 when it is not one.
int WindowsNumber(std::string_view name) {
    // A prefix that matches but leaves no number just moves on to the next one; the empty one,
    // last, takes bare digits. "cp-1252" fails the first two, matches "cp", loses its hyphen and
    // yields 1252.
    for (std::string_view prefix : {"windows", "win", "cp", "ms", ""}) {
        if (!StartsWithNoCase(name, prefix)) {
            continue;
        }
        std::string_view rest = name.substr(prefix.size());
        if (!prefix.empty() && !rest.empty() && (rest[0] == '-' || rest[0] == '_')) {
            rest.remove_prefix(1);
        }
        // At most five digits keep the number within int, and refusing a leading zero keeps 0 free
        // to mean that nothing was found.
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
        if (digits) {
            return number;
        }
    }
    return 0;
}

// ICU's converter for a name, as its canonical name; empty when ICU knows no
// such name.
std::string CanonicalName(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    std::string canonical;
    if (U_SUCCESS(status)) {
        const char* found = ucnv_getName(converter, &status);
        if (U_SUCCESS(status) && found != nullptr) {
            // Copied here because ICU's string lives only as long as the converter, which is
            // closed below.
            canonical = found;
        }
    }
    // Reached after a failed open too; ICU ignores a null converter.
    ucnv_close(converter);
    return canonical;
}

// The Windows number ICU's standard names give a converter, 0 without one.
int WindowsNumberOfConverter(const std::string& canonical) {
    UErrorCode status = U_ZERO_ERROR;
    const char* windows = ucnv_getStandardName(canonical.c_str(), "WINDOWS", &status);
    if (U_FAILURE(status) || windows == nullptr || !StartsWithNoCase(windows, "windows-")) {
        return 0;
    }
    // Skips the eight characters of "windows-" that were just checked; atoi stops at the first
    // character that is no digit. "windows-1252" gives 1252.
    return std::atoi(windows + 8);
}

// Prefers the MIME name, then the IANA one, and falls back on ICU's own.
std::string StandardName(const std::string& canonical) {
    for (const char* standard : {"MIME", "IANA"}) {
        // Fresh for each round: an ICU call does nothing when handed a status that already holds a
        // failure, so a failed MIME lookup would spoil the IANA one.
        UErrorCode status = U_ZERO_ERROR;
        const char* found = ucnv_getStandardName(canonical.c_str(), standard, &status);
        if (U_SUCCESS(status) && found != nullptr) {
            return found;
        }
    }
    return canonical;
}

// Goes from the special cases to the general one and compares names exactly, so `canonical` must
// be spelled as ICU returns it. Every path yields a value; a name ICU does not know is turned away
// earlier, in CharsetByName.
std::optional<Charset> CharsetOfConverter(const std::string& canonical) {
    if (canonical == "UTF-8") {
        return Utf8Charset();
    }
    for (UnicodeForm form :
         {UnicodeForm::Utf16LE, UnicodeForm::Utf16BE, UnicodeForm::Utf32LE, UnicodeForm::Utf32BE}) {
        if (canonical == UnicodeCharset(form).icuName) {
            return UnicodeCharset(form);
        }
    }
    // Exporters that say EUC-KR or GB2312 write the Windows supersets.
    if (canonical == "ibm-970_P110_P110-2006_U2") {
        return charsets::KeptCharset(949);
    }
    if (canonical == "ibm-1383_P110-1999") {
        return charsets::KeptCharset(936);
    }
    const int number = WindowsNumberOfConverter(canonical);
    if (number == 10000) {
        return charsets::MacRomanCharset();
    }
    // A kept code page by its own converter (ICU gives no Windows name to
    // some of the OEM ones).
    if (const int page = charsets::KeptPageOf(canonical); page != 0) {
        return charsets::KeptCharset(page);
    }
    Charset charset;
    charset.name = StandardName(canonical);
    charset.icuName = canonical;
    // May be 0, when ICU has no Windows name for the converter; IsValidLine then goes by icuName
    // alone.
    charset.codePage = number;
    charset.convert = true;
    charset.cpg = "UTF-8";
    charset.cut = CutRule::Utf8;
    return charset;
}

} // namespace

std::optional<Charset> CharsetByName(std::string_view name) {
    if (name.empty() || name.size() > 64) {
        return std::nullopt;
    }
    for (char c : name) {
        // ICU would read options after a comma; no name holds these.
        if (c == ',' || c == '=' || static_cast<unsigned char>(c) < 0x20) {
            return std::nullopt;
        }
    }
    // The number goes first so that "CP949" means Windows' page; handed straight to ICU, that name
    // would open IBM's. "EUC-KR" spells no number, goes to the lookup at the end and comes back as
    // page 949 through CharsetOfConverter.
    if (const int number = WindowsNumber(name); number != 0) {
        if (charsets::KeptConverter(number) != nullptr) {
            return charsets::KeptCharset(number);
        }
        // Other Windows numbers by ICU's Windows names: 10000 is Mac Roman,
        // 20866 KOI8-R, 1200 UTF-16LE, 65001 UTF-8.
        const std::string canonical = CanonicalName("windows-" + std::to_string(number));
        // A number ICU does not know under "windows-" is no failure yet: the name as it was given
        // is tried next.
        if (!canonical.empty()) {
            return CharsetOfConverter(canonical);
        }
    }
    const std::string canonical = CanonicalName(std::string(name));
    if (canonical.empty()) {
        return std::nullopt;
    }
    return CharsetOfConverter(canonical);
}

namespace {

// All bounds are inclusive. The ranges tell only which bytes belong together, not whether a pair
// has a character.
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
constexpr DoubleByteRanges kCp949{0x81, 0xFE, 0x81, 0xFE, 0x41, 0x5A, 0x61, 0x7A, 0x81, 0xFE};
constexpr DoubleByteRanges kCp950{0x81, 0xFE, 0x81, 0xFE, 0x40, 0x7E, 0xA1, 0xFE, 0x40, 0x7E};

// Walks from the start, because a byte near the limit does not show its role: a trail byte can
// look like ASCII or like a lead byte. With kCp932 and the bytes 83 5C 41, a limit of 2 gives 2,
// but a limit of 1 gives 0, as the pair 83 5C does not fit.
std::size_t DoubleByteCut(std::string_view text, std::size_t maxBytes,
                          const DoubleByteRanges& ranges) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        // A lead byte without a proper trail byte counts as one byte, so damaged text neither
        // swallows its neighbour nor stops the walk.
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

// The result is never above `maxBytes` for the rules handled here by walking; Conversion copies
// that many bytes into a column of that width. Text that fits is kept whole, without a look at its
// bytes.
std::size_t SafeCut(std::string_view text, std::size_t maxBytes, const Charset& charset) {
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
    // With one byte to a character, any position is a boundary.
    return maxBytes;
}

namespace {

bool IsValidInTable(std::string_view line, const charsets::CodePageTable& table) {
    unsigned char pending = 0;
    // `pending` is read after the call has set it, as && runs left to right. It must be 0 again at
    // the end: a line that stops after a lead byte holds half a character.
    return table.FirstInvalid(reinterpret_cast<const unsigned char*>(line.data()), line.size(),
                              pending) == charsets::CodePageTable::kAllValid &&
           pending == 0;
}

// Any other set: the line alone through ICU, stopping at an invalid byte.
bool IsValidThroughConverter(std::string_view line, const std::string& icuName) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(icuName.c_str(), &status);
    if (U_FAILURE(status)) {
        ucnv_close(converter);
        return false;
    }
    // By default ICU replaces invalid bytes and reports success; the stop callback turns them into
    // a failing status.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    UChar buffer[1024];
    const char* source = line.data();
    const char* const end = line.data() + line.size();
    do {
        // Cleared each round, since ICU would do nothing with the overflow status of the round
        // before. `source` keeps its place while `target` starts over, the characters themselves
        // being unwanted: 3000 bytes of one unit each take three rounds.
        status = U_ZERO_ERROR;
        UChar* target = buffer;
        // The flush argument is true because the line ends here, so a character cut off at the end
        // is an error instead of being held for more input.
        ucnv_toUnicode(converter, &target, buffer + 1024, &source, end, nullptr, true, &status);
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    ucnv_close(converter);
    return U_SUCCESS(status);
}

} // namespace

bool IsValidLine(std::string_view line, const Charset& charset) {
    if (charset.icuName == "UTF-8") {
        return charsets::IsValidUtf8(line);
    }
    // A kept code page by its own table.
    if (const charsets::CodePageTable* table =
            charsets::TableFor(charset.codePage, charset.icuName)) {
        return IsValidInTable(line, *table);
    }
    // The lines of UTF-16 and UTF-32 are found only after conversion.
    if (charset.icuName.empty() || charset.icuName.starts_with("UTF-16") ||
        charset.icuName.starts_with("UTF-32")) {
        // False here means that a single line cannot be judged, not that its bytes are wrong.
        // Conversion::CheckText asks only about sets whose bytes are kept.
        return false;
    }
    return IsValidThroughConverter(line, charset.icuName);
}

bool HoldsBinaryBytes(std::string_view bytes) {
    for (char c : bytes) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
        // pass for control characters. They do not count as binary, but a NUL does, so UTF-16 text
        // of Latin letters would.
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
    // Without a codeset or modifier `end` is npos, and substr takes the whole name. "de_DE.UTF-8"
    // leaves "de_DE" here and then "de".
    const std::string_view base = locale.substr(0, end);
    const std::size_t underscore = base.find_first_of("_-");
    const std::string_view language = base.substr(0, underscore);
    // Also turns away "C" and "POSIX", which name no language.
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
    // Chinese alone keeps a region, and only for the three below: "zh_TW.Big5" gives "zh-TW",
    // "zh_CN" gives "zh". The test for npos matters because npos + 1 wraps to 0.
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

std::string LanguageHintFromEnvironment() {
    // In the order POSIX gives them. The first variable that is not empty decides, even when it
    // yields no hint: LC_ALL=C hides a LANG of de_DE.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return LanguageHintFromLocale(value);
        }
    }
    return {};
}

} // namespace varnoke
