// The embedded tables against ICU, which they are written from: every byte
// of every set and every lead-trail pair of the double-byte code pages
// decode through the engine as ICU decodes them, but for what a kept code
// page leaves undefined or to the user, which the engine refuses.
#include "text/Charset.h"

#include <unicode/ucnv.h>

#include <gtest/gtest.h>

#include "text/posix/CharsetConverters.h"

namespace varnoke::test {
namespace {

// Three bytes are enough because the caller passes a single UTF-16 unit, at most U+FFFF. U+20AC,
// for example, becomes E2 82 AC.
std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Lead means that the bytes begin a character but end too soon, which tells the test to try them
// with trail bytes. The units are filled only for Character.
struct IcuDecoding {
    enum { Character, Lead, Invalid } kind;
    std::u16string units;
};

IcuDecoding DecodeWithIcu(UConverter* converter, const std::string& bytes) {
    // The converter is shared by all sequences of a set, and a lead byte left pending by the last
    // call would otherwise join this one.
    ucnv_resetToUnicode(converter);
    UChar buffer[8];
    UChar* target = buffer;
    const char* source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, buffer + 8, &source, bytes.data() + bytes.size(), nullptr,
                   true, &status);
    // Has to come before the general failure test, since a truncated character is an error status
    // too. ICU reports it only because the call above passes true for the end of the input.
    if (status == U_TRUNCATED_CHAR_FOUND) {
        return {IcuDecoding::Lead, {}};
    }
    if (U_FAILURE(status) || target == buffer) {
        return {IcuDecoding::Invalid, {}};
    }
    return {IcuDecoding::Character, std::u16string(buffer, target)};
}

// What the engine makes of `bytes` as a whole: the UTF-8, or nullopt when it
// refuses them.
std::optional<std::string> DecodeWithEngine(const Charset& charset, const std::string& bytes) {
    // A new transcoder for each sequence, because one that has failed stays failed.
    Utf8Transcoder transcoder;
    std::string out;
    if (!transcoder.Open(charset) || !transcoder.Convert(bytes, out, true)) {
        return std::nullopt;
    }
    return out;
}

// ICU gives some undefined bytes the C1 control of the same number, as 81 in 1252, and
// user-defined ones a private-use character. Sets converted to UTF-8 are exempt, as such
// characters can be genuine there.
bool KeptAndUndefined(const Charset& charset, char16_t c) {
    return !charset.convert && ((c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF));
}

// The bytes where a kept code page's own table and ICU's differ.
std::optional<std::string> Override(int codePage, const std::string& bytes) {
    // There are three answers: a text replaces ICU's, the word "refused" means the engine must
    // reject the bytes, and nullopt means that ICU's answer stands.
    if (codePage == 852 && bytes == "\xAA") {
        return "\u00AC";
    }
    if (codePage == 1253 && bytes == "\xAA") {
        return std::optional<std::string>(std::in_place, "refused");
    }
    return std::nullopt;
}

TEST(EmbeddedTables, DecodeEverySequenceAsIcuDoes) {
    for (const charsets::EmbeddedSetConverter& set : charsets::kEmbeddedSets) {
        const std::optional<Charset> charset = CharsetByName(std::to_string(set.codePage));
        ASSERT_TRUE(charset.has_value()) << set.codePage;
        EXPECT_EQ(charset->decoding, Decoding::Table) << set.codePage;
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(set.converter, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << set.converter;
        // By default ICU substitutes U+FFFD for invalid bytes, which would pass for a decoded
        // character; with this callback it stops with an error.
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        int mismatches = 0;
        auto check = [&](const std::string& bytes) {
            const IcuDecoding icu = DecodeWithIcu(converter, bytes);
            std::optional<std::string> expected;
            if (icu.kind == IcuDecoding::Character && icu.units.size() == 1 &&
                !KeptAndUndefined(*charset, icu.units[0])) {
                expected = Utf8Of(icu.units[0]);
            }
            if (const std::optional<std::string> own = Override(set.codePage, bytes)) {
                expected = *own == "refused" ? std::nullopt : own;
            }
            const std::optional<std::string> engine = DecodeWithEngine(*charset, bytes);
            // The count goes up only on a difference. Five are printed for each set, and the check
            // after the loops gives the total.
            if (engine != expected && ++mismatches <= 5) {
                ADD_FAILURE() << set.codePage << " " << testing::PrintToString(bytes) << ": "
                              << testing::PrintToString(engine) << " where ICU gives "
                              << testing::PrintToString(expected);
            }
            return icu.kind;
        };
        // A lone lead byte must be refused by the engine, and then all 256 trails are tried, so
        // that invalid pairs are compared as well. Single-byte sets report no lead and end after
        // 256 checks.
        for (int b = 0; b < 256; ++b) {
            if (check(std::string(1, static_cast<char>(b))) != IcuDecoding::Lead) {
                continue;
            }
            for (int trail = 0; trail < 256; ++trail) {
                check(std::string{static_cast<char>(b), static_cast<char>(trail)});
            }
        }
        ucnv_close(converter);
        EXPECT_EQ(mismatches, 0) << set.codePage;
    }
}

} // namespace
} // namespace varnoke::test
