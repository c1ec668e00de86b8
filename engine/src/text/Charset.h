// The character set of a table: what its bytes are, how the engine treats
// them (kept as they are, or converted to UTF-8 as they are read), what the
// .cpg says, and where a cut to a byte limit may fall.
//
// Tables in UTF-8 and in the Windows code pages GIS readers can name through a
// .cpg (437-950 and 1250-1258) keep their bytes; tables in UTF-16 or UTF-32
// and in every other set (Mac Roman, KOI8-R, ...) are converted to UTF-8.
// Every build decodes the same way: UTF-8, UTF-16 and UTF-32 by the engine's
// own code, the code pages and the other common sets by the tables embedded
// at build time. The Linux build also reads the further sets ICU knows.
// Nothing here throws: answers are results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/UnicodeForm.h"

namespace varnoke {

// Where a cut to a byte limit may fall: never inside a character of the set.
enum class CutRule {
    Utf8,       // valid UTF-8 between characters; text that is not valid UTF-8 at the byte
    Cp932,      // Shift_JIS lead and trail bytes; half-width katakana are single bytes
    Cp936,      // GBK
    Cp949,      // Unified Hangul Code
    Cp950,      // Big5
    SingleByte, // at the byte
};

// How a set's bytes are decoded.
enum class Decoding {
    None, // not at all: no set, and no guess
    Utf8,
    Utf16LE,
    Utf16BE,
    Utf32LE,
    Utf32BE,
    Table,  // by the embedded table of the set's code page
    System, // by the system's converter of `systemName` (Linux only)
};

struct Charset {
    // The set's name for messages, one that CharsetByName reads back:
    // "UTF-8", "UTF-16LE", "CP949", "CP1252", "MACINTOSH", ... Empty when the
    // set is not known.
    std::string name;
    // The Windows code-page number of the set (949, 1252, 10000 for Mac
    // Roman, 65001 for UTF-8, 1200 for UTF-16LE, ...); 0 when there is none.
    int codePage = 0;
    // How the bytes decode. For a set that is not known, as the likeliest
    // guess (used only to show names), or None.
    Decoding decoding = Decoding::None;
    // For Decoding::System: the name the system's converter opens.
    std::string systemName;
    // True when the engine converts the bytes to UTF-8 as it reads them.
    bool convert = false;
    // The .cpg text: "UTF-8" for UTF-8 and every converted set, the code-page
    // number for kept legacy bytes; empty when no .cpg is to be written.
    std::string cpg;
    // How the engine cuts the bytes it stores (after conversion, if any).
    CutRule cut = CutRule::Utf8;

    bool operator==(const Charset&) const = default;
};

// UTF-8: bytes kept, .cpg "UTF-8".
Charset Utf8Charset();

// The set of a Unicode form: UTF-8 (also for None) keeps its bytes, the
// others are converted.
Charset UnicodeCharset(UnicodeForm form);

struct StartOfTable {
    UnicodeForm form = UnicodeForm::None;
    std::size_t markLength = 0; // the byte-order mark's bytes; 0 without one
};

// The Unicode form the first bytes of a table show: a byte-order mark (UTF-8,
// UTF-16 LE or BE, UTF-32 LE or BE; FF FE 00 00 is UTF-32LE), or, without
// one, UTF-16 LE or BE when the first line (up to the first LF or CR code
// unit, or the whole sample) is all code units with a NUL in every second
// byte and none in the others. None otherwise: the content decides.
StartOfTable SniffStart(std::string_view firstBytes);

// The set a user names (varnoke-convert --encoding), case-blind: the embedded
// sets by their names and aliases ("UTF-8", "UTF-16LE", "CP1252", "1252",
// "windows-1252", "CP949", "MACINTOSH", "Shift_JIS", "EUC-KR", "KOI8-R",
// "ISO-8859-2", ...; EmbeddedCharsetNames lists them), and on Linux any
// other name ICU knows. Exporters that write "Shift_JIS", "EUC-KR", "GB2312"
// or "Big5" write the Windows supersets: these name 932, 949, 936 and 950.
// nullopt for a name that is not known.
std::optional<Charset> CharsetByName(std::string_view name);

// The names of the embedded sets, one per set, for a message that lists what
// --encoding takes: "UTF-8, UTF-16LE, ..., CP1252, ..., MACINTOSH, KOI8-R".
std::string EmbeddedCharsetNames();

// True when CharsetByName reads any name the system's converters know, not
// only the embedded sets (the Linux build).
bool ReadsSystemCharsets();

// The number of leading bytes of `text` to keep so that it fits in `maxBytes`
// without splitting a character of the set: UTF-8 as Utf8SafeCut; the
// two-byte characters of 932, 936, 949 and 950, scanned from the start (a
// lead byte without a valid trail byte counts as one byte); at the byte for
// single-byte sets.
std::size_t SafeCut(std::string_view text, std::size_t maxBytes, const Charset& charset);

// True when every byte of `line` is part of a valid character of the set: UTF-8,
// or a kept code page (where a byte the code page leaves undefined, a
// user-defined character and a lead byte without its trail are invalid), or
// any other set whose lines can be told apart in the raw bytes (Mac Roman,
// KOI8-R, ...). TAB, CR and LF are never trail bytes in these sets, so a
// table can be checked line by line. False for UTF-16 and UTF-32, whose raw
// lines are not text: check those with Utf8Transcoder.
bool IsValidLine(std::string_view line, const Charset& charset);

// True when `bytes` hold a byte no text table holds: NUL, or a control
// character other than TAB, LF, VT, FF, CR, SUB and ESC. For raw bytes of a
// table that is not UTF-16 or UTF-32 (whose NULs are part of the code units).
bool HoldsBinaryBytes(std::string_view bytes);

// The language of the user's locale as a tie-breaker for detection: LC_ALL,
// then LC_CTYPE, then LANG (the first that is set and not empty), e.g.
// "ko_KR.UTF-8" gives "ko", "de_DE@euro" "de". Chinese keeps its region where
// it decides the code page: "zh_TW" and "zh_HK" give "zh-TW" and "zh-HK".
// Empty for "C", "POSIX" and when none is set.
std::string LanguageHintFromEnvironment();
std::string LanguageHintFromLocale(std::string_view locale);

// A language whose Windows ANSI code page is `codePage` ("ko" for 949, "ja"
// for 932, "zh-TW" for 950, "pl" for 1250, ...); empty for 65001 (UTF-8 as
// the system's code page breaks no tie) and for numbers of no language.
std::string LanguageHintOfCodePage(int codePage);

// The system's language hint: on Linux the locale's (as
// LanguageHintFromEnvironment), on Windows the ANSI code page's (GetACP, as
// LanguageHintOfCodePage).
std::string SystemLanguageHint();

struct LegacyDecision {
    // True when the code page is known with confidence.
    bool sure = false;
    // Sure: the set (a kept code page with its .cpg, or Mac Roman,
    // converted). Not sure: bytes kept, no .cpg (empty name and cpg), with
    // the likeliest guess's decoding and cut rule.
    Charset charset;
    // The likeliest sets, likeliest first, by names CharsetByName reads
    // ("CP949", "CP1252", "MACINTOSH"): for a message that says how to name
    // one. May be empty.
    std::vector<std::string> likely;
};

// Decides the legacy code page of a table that is not valid UTF-8 and has no
// byte-order mark. Fed the table's raw bytes in order, in chunks of any size;
// memory stays bounded (a capped sample of the lines with non-ASCII bytes for
// the detectors; validity is tracked as the bytes stream past).
//
// The answer combines uchardet's proposal (on both builds) with the engine's
// own evidence; where their answers
// settle nothing, every code page the detector names is a candidate. Each
// candidate is checked by validity (every byte of the whole table valid in
// the Windows code page) and by the characters it yields (Hangul for 949,
// kana and kanji for 932, Han for 936 and 950, Cyrillic for 1251, Greek for
// 1253, Latin for 1250, 1252 and Mac Roman, each in a plausible context),
// and by what real text bears out: a Latin page only where nine in ten of
// the table's words outside ASCII read as words of a language it serves
// (each word by the language it reads best in: a list of places across
// borders counts as it is written), Korean against Chinese by the share of
// the Hangul syllables and Han characters that Korean and Chinese text hold
// (WordEvidence.h). Only answers that were measured to be right are given.
// The language hint only breaks a tie between code pages that hold alike; it
// never overrides an answer that holds alone. Where the Latin code pages
// that fit a table read every byte of it alike, its text is known: the
// locale's page among them, else the first of 1252, 1250, 1257 and 1254. A
// CR-only table is never 1252 (it is Mac Roman when the evidence fits, else
// not sure).
class LegacyDetector {
public:
    LegacyDetector();
    ~LegacyDetector();
    LegacyDetector(const LegacyDetector&) = delete;
    LegacyDetector& operator=(const LegacyDetector&) = delete;

    void Feed(std::string_view bytes);

    // Where the proposals come from: uchardet (on both builds), or none at
    // all, so that every code page the detector names is a candidate and its
    // own checks alone decide.
    enum class Proposals { System, None };

    // `languageHint` as SystemLanguageHint gives it (empty: none);
    // `crOnlyLineEnds` when the table's first line ends in a lone CR.
    LegacyDecision Decide(std::string_view languageHint, bool crOnlyLineEnds,
                          Proposals proposals = Proposals::System) const;

    // The bytes fed so far.
    std::uint64_t BytesFed() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What a transcoder does with bytes that are not valid in its set.
enum class InvalidBytes { Fail, Substitute };

// Converts a table's bytes to UTF-8 as they stream past: fixed buffers, no
// copy of the whole input; a character split between two calls is kept until
// the next. The input is the table from its first byte: a byte-order mark at
// the start is dropped, not converted.
class Utf8Transcoder {
public:
    Utf8Transcoder();
    ~Utf8Transcoder();
    Utf8Transcoder(const Utf8Transcoder&) = delete;
    Utf8Transcoder& operator=(const Utf8Transcoder&) = delete;

    // False when the set cannot be decoded (Decoding::None, or a system
    // converter that does not open).
    bool Open(const Charset& charset, InvalidBytes invalid = InvalidBytes::Fail);

    // Appends the UTF-8 of `in` to `out`; `last` with the last bytes of the
    // input (a character still incomplete then is invalid). With
    // InvalidBytes::Fail, stops at the first invalid byte: `out` then holds
    // everything before it, and this and every later call return false.
    // With Substitute, invalid bytes become U+FFFD. A kept code page is
    // invalid where IsValidLine says so (its user-defined characters are
    // not text).
    bool Convert(std::string_view in, std::string& out, bool last);

    bool Failed() const;
    // The offset in the input of the first invalid byte, once Failed().
    std::uint64_t InvalidOffset() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// `bytes` of the set decoded to UTF-8 for showing, invalid bytes as U+FFFD.
// For a set that is not known, through its likeliest guess; for no guess at
// all, as UTF-8.
std::string DecodeToUtf8(std::string_view bytes, const Charset& charset);

// The code points of `utf8`, which is valid UTF-8.
std::u32string CodePoints(std::string_view utf8);

} // namespace varnoke
