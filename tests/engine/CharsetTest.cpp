// The character-set building blocks: marks, named sets, cuts, validity, the
// locale's language, conversion to UTF-8.
#include "text/Charset.h"

#include <cstdlib>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>
#include <varnoke/engine.h>

#include "CharsetCorpus.h"
#include "CharsetSystem.h"
#include "Files.h"
#include "text/SystemLocale.h"

namespace varnoke::test {
namespace {

using namespace std::string_literals;

// A fixture table, which must be there.
std::string Fixture(const std::string& name) {
    EXPECT_TRUE(Exists(CharsetFixturePath(name))) << name;
    return CharsetFixture(name);
}

Charset Named(std::string_view name) {
    const std::optional<Charset> charset = CharsetByName(name);
    EXPECT_TRUE(charset.has_value()) << name;
    return charset.value_or(Charset{});
}

// ---------------------------------------------------------------- marks

TEST(SniffStart, AMarkNamesTheForm) {
    const struct {
        std::string bytes;
        UnicodeForm form;
        std::size_t mark;
    } cases[] = {
        {"\xEF\xBB\xBFNAME\tX\r\n", UnicodeForm::Utf8, 3},
        {"\xFF\xFEN\0A\0"s, UnicodeForm::Utf16LE, 2},
        {"\xFE\xFF\0N\0A"s, UnicodeForm::Utf16BE, 2},
        // FF FE 00 00 is UTF-32LE, not UTF-16LE starting with a NUL.
        {"\xFF\xFE\0\0N\0\0\0"s, UnicodeForm::Utf32LE, 4},
        {"\0\0\xFE\xFF\0\0\0N"s, UnicodeForm::Utf32BE, 4},
        // A mark alone, and a mark cut short of UTF-32's four bytes.
        {"\xFF\xFE", UnicodeForm::Utf16LE, 2},
        {"\xFF\xFE\0"s, UnicodeForm::Utf16LE, 2},
    };
    for (const auto& c : cases) {
        const StartOfTable start = SniffStart(c.bytes);
        EXPECT_EQ(start.form, c.form) << testing::PrintToString(c.bytes);
        EXPECT_EQ(start.markLength, c.mark) << testing::PrintToString(c.bytes);
    }
}

TEST(SniffStart, WithoutAMarkAFirstLineOfNulInterleavedUnitsIsUtf16) {
    const struct {
        std::string bytes;
        UnicodeForm form;
    } cases[] = {
        {"N\0A\0\t\0X\0\r\0\n\0\xAC\xC0\t\0"s, UnicodeForm::Utf16LE},
        {"\0N\0A\0\t\0X\0\n\xC0\xAC"s, UnicodeForm::Utf16BE},
        // No line end in the sample: the whole sample is the first line; an
        // odd byte at its end is no unit yet.
        {"N\0A\0M"s, UnicodeForm::Utf16LE},
        // A first line of ASCII.
        {"NAME\tX\r\n", UnicodeForm::None},
        // A first line with a unit outside ASCII: not every second byte NUL.
        {"N\0\xAC\xC0\n\0"s, UnicodeForm::None},
        // UTF-32 without a mark: NULs in both halves of the units.
        {"N\0\0\0A\0\0\0"s, UnicodeForm::None},
        // An empty first line, an empty sample, one byte.
        {"\n\0N\0"s, UnicodeForm::None},
        {"", UnicodeForm::None},
        {"N", UnicodeForm::None},
        // Bytes of a zip archive.
        {"PK\x03\x04\x14\0\x06\0"s, UnicodeForm::None},
    };
    for (const auto& c : cases) {
        const StartOfTable start = SniffStart(c.bytes);
        EXPECT_EQ(start.form, c.form) << testing::PrintToString(c.bytes);
        EXPECT_EQ(start.markLength, 0u) << testing::PrintToString(c.bytes);
    }
}

TEST(SniffStart, TellsTheFixturesApart) {
    const struct {
        const char* file;
        UnicodeForm form;
        std::size_t mark;
    } cases[] = {
        {"utf8.txt", UnicodeForm::None, 0},           {"utf8-bom.txt", UnicodeForm::Utf8, 3},
        {"utf16le.txt", UnicodeForm::Utf16LE, 0},     {"utf16be.txt", UnicodeForm::Utf16BE, 0},
        {"utf16le-bom.txt", UnicodeForm::Utf16LE, 2}, {"utf16be-bom.txt", UnicodeForm::Utf16BE, 2},
        {"cp1252.txt", UnicodeForm::None, 0},         {"cp949.txt", UnicodeForm::None, 0},
        {"cp932.txt", UnicodeForm::None, 0},          {"macroman-cr.txt", UnicodeForm::None, 0},
        {"binary.xlsx", UnicodeForm::None, 0},
    };
    for (const auto& c : cases) {
        const StartOfTable start = SniffStart(Fixture(c.file));
        EXPECT_EQ(start.form, c.form) << c.file;
        EXPECT_EQ(start.markLength, c.mark) << c.file;
    }
}

TEST(UnicodeCharset, KeepsUtf8AndConvertsTheWideForms) {
    const Charset utf8 = UnicodeCharset(UnicodeForm::Utf8);
    EXPECT_EQ(utf8, Utf8Charset());
    EXPECT_EQ(UnicodeCharset(UnicodeForm::None), Utf8Charset());
    EXPECT_FALSE(utf8.convert);
    EXPECT_EQ(utf8.cpg, "UTF-8");
    for (UnicodeForm form :
         {UnicodeForm::Utf16LE, UnicodeForm::Utf16BE, UnicodeForm::Utf32LE, UnicodeForm::Utf32BE}) {
        const Charset wide = UnicodeCharset(form);
        EXPECT_TRUE(wide.convert) << wide.name;
        EXPECT_EQ(wide.cpg, "UTF-8") << wide.name;
        EXPECT_EQ(wide.cut, CutRule::Utf8) << wide.name;
        EXPECT_EQ(Named(wide.name), wide);
    }
}

// ----------------------------------------------------------- named sets

TEST(CharsetByName, ReadsTheNamesUsersAndExportersWrite) {
    const struct {
        const char* name;
        const char* charset; // the name the set is given
        const char* cpg;
        bool convert;
        int codePage;
        CutRule cut;
    } cases[] = {
        {"UTF-8", "UTF-8", "UTF-8", false, 65001, CutRule::Utf8},
        {"utf8", "UTF-8", "UTF-8", false, 65001, CutRule::Utf8},
        {"CP65001", "UTF-8", "UTF-8", false, 65001, CutRule::Utf8},
        {"UTF-16LE", "UTF-16LE", "UTF-8", true, 1200, CutRule::Utf8},
        {"utf-16be", "UTF-16BE", "UTF-8", true, 1201, CutRule::Utf8},
        {"UTF-32LE", "UTF-32LE", "UTF-8", true, 12000, CutRule::Utf8},
        {"CP1200", "UTF-16LE", "UTF-8", true, 1200, CutRule::Utf8},
        {"CP1252", "CP1252", "1252", false, 1252, CutRule::SingleByte},
        {"cp1252", "CP1252", "1252", false, 1252, CutRule::SingleByte},
        {"windows-1252", "CP1252", "1252", false, 1252, CutRule::SingleByte},
        {"1252", "CP1252", "1252", false, 1252, CutRule::SingleByte},
        {"WIN1250", "CP1250", "1250", false, 1250, CutRule::SingleByte},
        {"CP1257", "CP1257", "1257", false, 1257, CutRule::SingleByte},
        {"CP949", "CP949", "949", false, 949, CutRule::Cp949},
        {"EUC-KR", "CP949", "949", false, 949, CutRule::Cp949},
        {"ks_c_5601-1987", "CP949", "949", false, 949, CutRule::Cp949},
        {"Shift_JIS", "CP932", "932", false, 932, CutRule::Cp932},
        {"SJIS", "CP932", "932", false, 932, CutRule::Cp932},
        {"MS932", "CP932", "932", false, 932, CutRule::Cp932},
        {"GB2312", "CP936", "936", false, 936, CutRule::Cp936},
        {"GBK", "CP936", "936", false, 936, CutRule::Cp936},
        {"Big5", "CP950", "950", false, 950, CutRule::Cp950},
        {"CP950", "CP950", "950", false, 950, CutRule::Cp950},
        {"CP874", "CP874", "874", false, 874, CutRule::SingleByte},
        {"CP437", "CP437", "437", false, 437, CutRule::SingleByte},
        {"IBM850", "CP850", "850", false, 850, CutRule::SingleByte},
        {"MACINTOSH", "MACINTOSH", "UTF-8", true, 10000, CutRule::Utf8},
        {"x-mac-roman", "MACINTOSH", "UTF-8", true, 10000, CutRule::Utf8},
        {"CP10000", "MACINTOSH", "UTF-8", true, 10000, CutRule::Utf8},
        {"KOI8-R", "KOI8-R", "UTF-8", true, 20866, CutRule::Utf8},
        {"CP20866", "KOI8-R", "UTF-8", true, 20866, CutRule::Utf8},
        {"ISO-8859-1", "ISO-8859-1", "UTF-8", true, 28591, CutRule::Utf8},
        {"EUC-JP", "EUC-JP", "UTF-8", true, 0, CutRule::Utf8},
    };
    for (const auto& c : cases) {
        if (std::string_view(c.name) == "EUC-JP" && !ReadsSystemCharsets()) {
            // No table of EUC-JP is carried: the Windows build refuses it.
            EXPECT_FALSE(CharsetByName(c.name).has_value());
            continue;
        }
        const Charset charset = Named(c.name);
        EXPECT_EQ(charset.name, c.charset) << c.name;
        EXPECT_EQ(charset.cpg, c.cpg) << c.name;
        EXPECT_EQ(charset.convert, c.convert) << c.name;
        EXPECT_EQ(charset.codePage, c.codePage) << c.name;
        EXPECT_EQ(charset.cut, c.cut) << c.name;
        // The name it is given reads back as the same set.
        EXPECT_EQ(Named(charset.name), charset) << c.name;
    }
}

TEST(CharsetByName, TheWindowsDoubleByteSetsDecodeAsWindowsDoes) {
    // ICU's own "CP949" and "CP950" are IBM's tables: UHC's 똠 (8C 63) and
    // the Big5 extension of Windows 950 would not decode.
    EXPECT_EQ(DecodeToUtf8("\x8C\x63", Named("CP949")), "\uB620");
    EXPECT_EQ(DecodeToUtf8("\xF9\xF9", Named("CP950")), "\u2550");
    EXPECT_EQ(DecodeToUtf8("\x87\x40", Named("CP932")), "\u2460");
    EXPECT_EQ(DecodeToUtf8("\x80", Named("CP936")), "\u20AC");
}

TEST(CharsetByName, ReadsEveryCarriedSetByItsListedNameAndItsNumber) {
    EXPECT_EQ(EmbeddedCharsetNames(),
              "UTF-8, UTF-16LE, UTF-16BE, UTF-32LE, UTF-32BE, CP437, CP737, CP775, CP850, CP852, "
              "CP855, CP857, CP860, CP861, CP862, CP863, CP865, CP866, CP869, CP874, CP932, CP936, "
              "CP949, CP950, CP1250, CP1251, CP1252, CP1253, CP1254, CP1255, CP1256, CP1257, "
              "CP1258, MACINTOSH, KOI8-R, KOI8-U, ISO-8859-1, ISO-8859-2, ISO-8859-3, ISO-8859-4, "
              "ISO-8859-5, ISO-8859-6, ISO-8859-7, ISO-8859-8, ISO-8859-9, ISO-8859-13, "
              "ISO-8859-15");
    std::stringstream names(EmbeddedCharsetNames());
    for (std::string name; std::getline(names, name, ',');) {
        name.erase(0, name.find_first_not_of(' '));
        const Charset charset = Named(name);
        EXPECT_EQ(charset.name, name);
        EXPECT_NE(charset.decoding, Decoding::System) << name;
        EXPECT_EQ(Named(std::to_string(charset.codePage)), charset) << name;
    }
    // Where the system's converters read other names, the refusal needs no
    // list; where they do not, it lists the carried sets.
    EXPECT_EQ(EncodingNamesList().empty(), ReadsSystemCharsets());
}

TEST(CharsetByName, UnknownNamesAreNone) {
    for (const char* name :
         {"", "nonsense", "UTF-9", "CP99999", "windows-1234", "UTF-8,version=1", "UTF-8\n", "0"}) {
        EXPECT_FALSE(CharsetByName(name).has_value()) << testing::PrintToString(name);
    }
}

// ----------------------------------------------------------------- cuts

TEST(SafeCut, NeverSplitsACharacterOfTheTablesSet) {
    const Charset utf8 = Utf8Charset();
    const Charset cp949 = Named("CP949");
    const Charset cp932 = Named("CP932");
    const Charset cp936 = Named("CP936");
    const Charset cp950 = Named("CP950");
    const Charset cp1252 = Named("CP1252");
    const struct {
        std::string text;
        std::size_t maxBytes;
        const Charset& charset;
        std::size_t kept;
    } cases[] = {
        // UTF-8 as before: valid text between characters, invalid at the byte.
        {"M\xC3\xBChlenbrunnen", 2, utf8, 1},
        {"\xEC\x84\x9C\xEC\x9A\xB8\xEC\x97\xAD\xEA\xB4\x80", 10, utf8, 9},
        {"ab\xFF\xC3\xBC"
         "cdefgh",
         4, utf8, 4},
        // 949: 서울역 관측정, two bytes a syllable: the 10-byte name cut.
        {EncodeFromUtf8("서울역 관측정", "windows-949"), 10, cp949, 9},
        {EncodeFromUtf8("서울역 관측정", "windows-949"), 7, cp949, 7},
        // A UHC syllable whose trail byte is an ASCII letter: 똠 is 8C 63.
        {EncodeFromUtf8("A똠B", "windows-949"), 2, cp949, 1},
        {EncodeFromUtf8("A똠B", "windows-949"), 3, cp949, 3},
        // A lead byte without a valid trail counts as one byte.
        {"\xB0\x30"
         "ab",
         1, cp949, 1},
        // 932: half-width katakana are single bytes; 表 is 95 5C.
        {EncodeFromUtf8("ｶﾀｶﾅ東京", "windows-932"), 5, cp932, 4},
        {EncodeFromUtf8("ｶﾀｶﾅ東京", "windows-932"), 6, cp932, 6},
        {EncodeFromUtf8("表表", "windows-932"), 3, cp932, 2},
        {EncodeFromUtf8("①②③", "windows-932"), 5, cp932, 4},
        // 936, with a GBK character whose trail is ASCII (丂 is 81 40).
        {EncodeFromUtf8("北京天安门", "windows-936"), 3, cp936, 2},
        {EncodeFromUtf8("丂丂", "windows-936"), 3, cp936, 2},
        // 950: 許 is B3 5C.
        {EncodeFromUtf8("台北車站", "windows-950"), 5, cp950, 4},
        {EncodeFromUtf8("許許", "windows-950"), 1, cp950, 0},
        // Single bytes cut at the byte.
        {EncodeFromUtf8("Müller", "windows-1252"), 2, cp1252, 2},
        // What fits stays whole, a lone lead byte at its end too.
        {"\xB0", 10, cp949, 1},
        {"abc", 3, cp932, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeCut(c.text, c.maxBytes, c.charset), c.kept)
            << testing::PrintToString(c.text) << " in " << c.charset.name << " to " << c.maxBytes;
    }
}

TEST(SafeCut, TheValueCutKeepsWholeSyllables) {
    // A 250-byte value of two-byte characters after one ASCII byte: the cut
    // keeps 249 bytes, never the lead byte of the 125th character.
    std::string korean = "x";
    for (int i = 0; i < 200; ++i) {
        korean += EncodeFromUtf8("한", "windows-949");
    }
    EXPECT_EQ(SafeCut(korean, 250, Named("CP949")), 249u);
    EXPECT_EQ(SafeCut(korean, 250, Named("CP1252")), 250u);
}

// ------------------------------------------------------------- validity

TEST(IsValidLine, FollowsEachSetsOwnTable) {
    const struct {
        std::string line;
        const char* charset;
        bool valid;
    } cases[] = {
        {"M\xC3\xBCller\tStra\xC3\x9F"
         "e",
         "UTF-8", true},
        {"\xC0\x80", "UTF-8", false},         // overlong
        {"\xED\xA0\x80", "UTF-8", false},     // a surrogate
        {"\xF4\x90\x80\x80", "UTF-8", false}, // beyond U+10FFFF
        {"ab\xE2\x82", "UTF-8", false},       // cut short
        {"\x80 M\xFCller", "CP1252", true},   // € and ü
        {"\x81", "CP1252", false},            // undefined in 1252
        {"\x9D", "CP1252", false},
        {"\x98", "CP1251", false},
        {"\xAA", "CP1253", false},
        {"\xAA", "CP852", true},
        {EncodeFromUtf8("똠방골 햏골", "windows-949"), "CP949", true},
        {"\xC9\xA1", "CP949", false}, // user-defined
        {"\xB0", "CP949", false},     // a lead byte at the end of the line
        {"\xB0\t\xA1", "CP949", false},
        {"\xB0\x30", "CP949", false},
        {EncodeFromUtf8("調査地点① ｼﾝｼﾞｭｸ", "windows-932"), "CP932", true},
        {"\xA0", "CP932", false},
        {"\xF0\x40", "CP932", false}, // user-defined
        {"\x82", "CP932", false},
        {EncodeFromUtf8("北京天安门", "windows-936"), "CP936", true},
        {"\xA1\x40", "CP936", false},
        {EncodeFromUtf8("台北車站", "windows-950"), "CP950", true},
        {"\xA1\x30", "CP950", false},
        {"\x81\xF0\xFF", "MACINTOSH", true}, // every byte is a character
        {"\xED\xCF\xD3\xCB\xD7\xC1", "KOI8-R", true},
        {EncodeFromUtf8("東京駅", "EUC-JP"), "EUC-JP", true},
        {"\xA1", "EUC-JP", false},
        {"N\0A\0"s, "UTF-16LE", false}, // no line of raw UTF-16 is text
    };
    for (const auto& c : cases) {
        if (std::string_view(c.charset) == "EUC-JP" && !ReadsSystemCharsets()) {
            continue; // the Windows build carries no table of EUC-JP
        }
        EXPECT_EQ(IsValidLine(c.line, Named(c.charset)), c.valid)
            << testing::PrintToString(c.line) << " in " << c.charset;
    }
}

TEST(IsValidLine, AUtf8TableWithALineInCp1252IsValidInCp1252Throughout) {
    // Only the table's mixture tells: the UTF-8 lines hold multi-byte
    // characters, the last is not UTF-8, and CP1252 takes every byte.
    std::istringstream table(Fixture("utf8-then-cp1252.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(table, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(IsValidLine(lines[1], Utf8Charset()));
    EXPECT_TRUE(IsValidLine(lines[2], Utf8Charset()));
    EXPECT_FALSE(IsValidLine(lines[3], Utf8Charset()));
    for (const std::string& line : lines) {
        EXPECT_TRUE(IsValidLine(line, Named("CP1252"))) << line;
    }
}

TEST(HoldsBinaryBytes, TellsTextFromOtherBytes) {
    EXPECT_FALSE(HoldsBinaryBytes("NAME\tEAST\r\nx\t1\v\f\n"));
    EXPECT_FALSE(HoldsBinaryBytes("old DOS end\x1A"));
    EXPECT_FALSE(HoldsBinaryBytes("\x1B$B"));
    EXPECT_FALSE(HoldsBinaryBytes(Fixture("cp949.txt")));
    EXPECT_TRUE(HoldsBinaryBytes("a\0b"s));
    EXPECT_TRUE(HoldsBinaryBytes("\x01"));
    EXPECT_TRUE(HoldsBinaryBytes(Fixture("binary.xlsx")));
}

// ------------------------------------------------------ the user's locale

TEST(LanguageHintFromLocale, TakesTheLanguageOfTheLocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"ko_KR.UTF-8", "ko"},
        {"ja_JP.eucJP", "ja"},
        {"de_DE@euro", "de"},
        {"pt_BR", "pt"},
        {"en", "en"},
        {"EN_us", "en"},
        {"sr_RS@latin", "sr"},
        {"zh_CN.GB2312", "zh"},
        {"zh_TW.Big5", "zh-TW"},
        {"zh_HK.UTF-8", "zh-HK"},
        {"C", ""},
        {"C.UTF-8", ""},
        {"POSIX", ""},
        {"", ""},
        {"1234", ""},
    };
    for (const auto& [locale, hint] : cases) {
        EXPECT_EQ(LanguageHintFromLocale(locale), hint) << locale;
    }
}

// Sets the locale variables for one test and puts them back after.
class LocaleEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        }
    }
    static void Set(const char* name, const char* value) { SetEnvironment(name, value); }
    static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleEnvironment, LcAllThenLcCtypeThenLang) {
    const struct {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        const char* hint;
    } cases[] = {
        {"ja_JP.UTF-8", "ko_KR.UTF-8", "de_DE.UTF-8", "ja"},
        {"", "ko_KR.UTF-8", "de_DE.UTF-8", "ko"}, // an empty variable counts as unset
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {"C", nullptr, "ko_KR.UTF-8", ""}, // the C locale gives no hint
        {nullptr, "POSIX", "ko_KR.UTF-8", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        Set("LC_ALL", c.lcAll);
        Set("LC_CTYPE", c.lcCtype);
        Set("LANG", c.lang);
        EXPECT_EQ(LanguageHintFromEnvironment(), c.hint)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

// On Windows the system's hint is the ANSI code page's language; under Wine
// that code page follows LANG where the locale is generated, which the
// measurements under each language's LANG rely on.
TEST(SystemLanguageHint, FollowsTheAnsiCodePage) {
    if (system_locale::LocaleFromEnvironment()) {
        GTEST_SKIP() << "the hint comes from the locale variables here (LocaleEnvironment)";
    }
    const struct {
        const char* language; // of LANG
        int codePage;
        const char* hint;
    } cases[] = {
        {"ko", 949, "ko"},  {"ja", 932, "ja"},  {"zh_CN", 936, "zh"}, {"zh_TW", 950, "zh-TW"},
        {"de", 1252, "en"}, {"fr", 1252, "en"}, {"cs", 1250, "pl"},   {"pl", 1250, "pl"},
        {"ru", 1251, "ru"}, {"el", 1253, "el"}, {"tr", 1254, "tr"},   {"lt", 1257, "lt"},
        {"C", 1252, "en"},
    };
    const char* lang = std::getenv("LANG");
    const std::string language = lang == nullptr ? "C" : lang;
    for (const auto& c : cases) {
        if (language.starts_with(c.language)) {
            EXPECT_EQ(system_locale::AnsiCodePage(), c.codePage) << language;
            EXPECT_EQ(SystemLanguageHint(), c.hint) << language;
            return;
        }
    }
    EXPECT_EQ(LanguageHintOfCodePage(65001), ""); // UTF-8 as the system's code page breaks no tie
}

// ----------------------------------------------------------- conversion

// Feeds `bytes` to an opened transcoder in chunks of `chunk` bytes, then
// ends the input; false once a call fails, and no call is made after it.
bool FeedInChunks(Utf8Transcoder& transcoder, std::string_view bytes, std::size_t chunk,
                  std::string& out) {
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size(); at += chunk) {
        ok = transcoder.Convert(bytes.substr(at, chunk), out, false);
    }
    return ok && transcoder.Convert({}, out, true);
}

// Converts `bytes` in chunks of `chunk` bytes.
struct Converted {
    bool ok = true;
    std::string text;
};
Converted ConvertInChunks(std::string_view bytes, const Charset& charset, std::size_t chunk,
                          InvalidBytes invalid = InvalidBytes::Fail) {
    Utf8Transcoder transcoder;
    Converted result;
    EXPECT_TRUE(transcoder.Open(charset, invalid)) << charset.name;
    result.ok = FeedInChunks(transcoder, bytes, chunk, result.text);
    return result;
}

TEST(Utf8Transcoder, ConvertsUtf16InChunksOfAnySize) {
    // The fixture's emoji is a surrogate pair: every chunk size from 1 to 17
    // splits it, or a unit, somewhere.
    const std::string utf8 = Fixture("utf8.txt");
    const struct {
        const char* file;
        UnicodeForm form;
    } cases[] = {
        {"utf16le-bom.txt", UnicodeForm::Utf16LE},
        {"utf16be-bom.txt", UnicodeForm::Utf16BE},
        {"utf16le.txt", UnicodeForm::Utf16LE},
        {"utf16be.txt", UnicodeForm::Utf16BE},
    };
    for (const auto& c : cases) {
        const std::string bytes = Fixture(c.file);
        for (std::size_t chunk = 1; chunk <= 17; ++chunk) {
            const Converted converted = ConvertInChunks(bytes, UnicodeCharset(c.form), chunk);
            EXPECT_TRUE(converted.ok) << c.file << " in chunks of " << chunk;
            EXPECT_EQ(converted.text, utf8) << c.file << " in chunks of " << chunk;
        }
    }
}

TEST(Utf8Transcoder, ConvertsUtf32AndTheLegacySets) {
    const std::string utf8 = Fixture("utf8.txt");
    for (const char* name : {"UTF-32LE", "UTF-32BE"}) {
        const std::string bytes = EncodeFromUtf8("\uFEFF" + utf8, name);
        for (std::size_t chunk : {1u, 3u, 5u, 4096u}) {
            EXPECT_EQ(ConvertInChunks(bytes, Named(name), chunk).text, utf8) << name << chunk;
        }
    }
    // Mac Roman, converted; and a kept code page through the same path.
    EXPECT_EQ(ConvertInChunks(Fixture("macroman-cr.txt"), Named("MACINTOSH"), 7).text,
              PointTableUtf8(Language::German, 8, "\r"));
    EXPECT_EQ(ConvertInChunks(Fixture("cp949.txt"), Named("CP949"), 3).text,
              PointTableUtf8(Language::Korean, 8));
}

TEST(Utf8Transcoder, AMarkIsDroppedOnlyAtTheStart) {
    const std::string marked = "\xFF\xFE"s + EncodeFromUtf8("a\uFEFFb", "UTF-16LE");
    EXPECT_EQ(ConvertInChunks(marked, Named("UTF-16LE"), 1).text, "a\uFEFFb");
    EXPECT_EQ(ConvertInChunks("\xFF\xFE"s, Named("UTF-16LE"), 1).text, "");
}

TEST(Utf8Transcoder, StopsAtTheFirstInvalidBytes) {
    const struct {
        std::string bytes;
        const char* charset;
        std::string before; // what comes out before the invalid bytes
        std::uint64_t offset;
    } cases[] = {
        {"a\0b\0\x00\xDC"
         "c\0"s,
         "UTF-16LE", "ab", 4}, // a low surrogate alone
        {"a\0\x3D\xD8"
         "b\0"s,
         "UTF-16LE", "a", 2},                 // a high surrogate alone
        {"a\0b\0c"s, "UTF-16LE", "ab", 4},    // an odd byte at the end
        {"\0a\xD8\x3D"s, "UTF-16BE", "a", 2}, // a high surrogate at the end
        {"M\xC3\xBC\xFFx", "UTF-8", "M\xC3\xBC", 3},
        // The kept code pages refuse what their own tables leave out, also
        // where ICU has a private-use character for it.
        {EncodeFromUtf8("서울", "windows-949") + "\xC9\xA1", "CP949", "서울", 4},
        {EncodeFromUtf8("서울", "windows-949") + "\xB0", "CP949", "서울", 4},
        {"M\xFCller\x81", "CP1252", "Müller", 6},
        {EncodeFromUtf8("東京", "EUC-JP") + "\xA1\x30", "EUC-JP", "東京", 4},
    };
    for (const auto& c : cases) {
        if (std::string_view(c.charset) == "EUC-JP" && !ReadsSystemCharsets()) {
            continue; // the Windows build carries no table of EUC-JP
        }
        for (std::size_t chunk : {1u, 2u, 64u}) {
            Utf8Transcoder transcoder;
            ASSERT_TRUE(transcoder.Open(Named(c.charset)));
            std::string out;
            EXPECT_FALSE(FeedInChunks(transcoder, c.bytes, chunk, out))
                << testing::PrintToString(c.bytes) << " in chunks of " << chunk;
            EXPECT_TRUE(transcoder.Failed());
            EXPECT_EQ(out, c.before)
                << testing::PrintToString(c.bytes) << " in chunks of " << chunk;
            EXPECT_EQ(transcoder.InvalidOffset(), c.offset)
                << testing::PrintToString(c.bytes) << " in chunks of " << chunk;
            // Once failed, it stays failed.
            EXPECT_FALSE(transcoder.Convert("x\0"s, out, true));
        }
    }
}

TEST(Utf8Transcoder, SubstitutesWhenAskedTo) {
    EXPECT_EQ(ConvertInChunks("a\0\x00\xDC"
                              "b\0"s,
                              Named("UTF-16LE"), 1, InvalidBytes::Substitute)
                  .text,
              "a\uFFFDb");
    EXPECT_EQ(ConvertInChunks("x\x81y", Named("CP1252"), 1, InvalidBytes::Substitute).text,
              "x\uFFFDy");
}

TEST(Utf8Transcoder, OpensOnlySetsItCanDecode) {
    Utf8Transcoder transcoder;
    EXPECT_FALSE(transcoder.Open(Charset{}));
    Charset unknown = Utf8Charset();
    unknown.decoding = Decoding::System;
    unknown.systemName = "no-such-set";
    EXPECT_FALSE(transcoder.Open(unknown));
    std::string out;
    EXPECT_FALSE(transcoder.Convert("abc", out, true));
    EXPECT_TRUE(out.empty());
}

TEST(DecodeToUtf8, ShowsNamesWithInvalidBytesReplaced) {
    EXPECT_EQ(DecodeToUtf8(EncodeFromUtf8("서울역", "windows-949"), Named("CP949")), "서울역");
    EXPECT_EQ(DecodeToUtf8("M\xFCller\x81", Named("CP1252")), "Müller\uFFFD");
    EXPECT_EQ(DecodeToUtf8("M\xFCller", Utf8Charset()), "M\uFFFDller");
    EXPECT_EQ(DecodeToUtf8("\x8A", Named("MACINTOSH")), "ä");
    // A set that is not known and has no guess: as UTF-8.
    EXPECT_EQ(DecodeToUtf8("M\xC3\xBC\xFF", Charset{}), "Mü\uFFFD");
    EXPECT_EQ(DecodeToUtf8("", Named("CP932")), "");
}

} // namespace
} // namespace varnoke::test
