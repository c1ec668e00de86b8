// The checks of one decision: each code page checked once against the
// table's bytes and the sample's characters, and the checks the rules build
// on these.
#include "text/detect/Checks.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "text/CharsetTables.h"
#include "text/detect/CodePages.h"
#include "text/detect/Profile.h"

namespace varnoke::detect {

using charsets::ByteKind;
using charsets::CodePageTable;

namespace {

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

// An ISO 8859 answer stands for its Windows superset only where no byte of
// the table is a letter in the ISO set that the Windows set reads otherwise
// (Greek Ά is B6 in ISO-8859-7, ¶ in 1253).
int WindowsOf(std::string_view answer, int codePage, const ByteEvidence& bytes) {
    for (unsigned char b : IsoLettersReadOtherwise(answer)) {
        if (bytes.byteCounts[b] != 0) {
            return 0;
        }
    }
    return codePage;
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

} // namespace

Checks::Checks(const ByteEvidence& bytes, std::string sample, std::string uchardetAnswer,
               std::string_view languageHint, bool crOnlyLineEnds)
    : bytes_(bytes), sample_(std::move(sample)), uchardetAnswer_(std::move(uchardetAnswer)),
      fromUchardet_(WindowsOf(uchardetAnswer_, CodePageOfUchardetAnswer(uchardetAnswer_), bytes)),
      hinted_(CodePageOfHint(languageHint)), crOnlyLineEnds_(crOnlyLineEnds) {}

Check Checks::Of(int codePage) {
    for (const Check& c : checks_) {
        if (c.codePage == codePage) {
            return c;
        }
    }
    bool valid = false;
    if (codePage == kMacRoman) {
        valid = true; // every byte is a character
    } else if (IsDoubleByte(codePage)) {
        valid = bytes_.ValidDoubleByte(codePage);
    } else if (const CodePageTable* table = charsets::TableFor(codePage)) {
        valid = true;
        for (int b = 0x80; b < 256; ++b) {
            valid = valid && (bytes_.byteCounts[b] == 0 || table->bytes[b] == ByteKind::Single);
        }
    }
    Check check{codePage, valid, false, false, 0.0};
    if (valid) {
        const Profile profile = ProfileOf(sample_, CharsetOf(codePage));
        check.evidence = Evidence(codePage, profile);
        check.fits = FitsScript(codePage, profile, sample_) &&
                     (!IsWordPage(codePage) || check.evidence >= kMinPlausibleWords);
        // Enough to go by: characters enough, or words enough that all
        // read as words of the page's languages.
        check.strong =
            profile.nonAscii >= kMinEvidence ||
            (IsWordPage(codePage) && profile.words.size() >= kMinWords && check.evidence == 1.0);
    }
    checks_.push_back(check);
    return check;
}

bool Checks::Allowed(int codePage) const {
    return codePage != 0 && (!crOnlyLineEnds_ || IsDoubleByte(codePage));
}

bool Checks::BornOut(int codePage, int rival) {
    const Check c = Of(codePage);
    const Check r = Of(rival);
    return c.fits && c.evidence >= kMinBornOut && c.evidence - r.evidence >= kMinLead;
}

// Mac Roman and the Latin Windows code pages are told apart only by the
// characters they yield: where Mac Roman fits as well, neither is sure.
bool Checks::Fits(int codePage) {
    if (!Allowed(codePage) || !Of(codePage).fits) {
        return false;
    }
    if ((codePage == 936 || codePage == 950) && BornOut(949, codePage)) {
        return false;
    }
    if (codePage == 949 && (BornOut(936, 949) || BornOut(950, 949))) {
        return false;
    }
    return (codePage != 1250 && codePage != 1252) || !Of(kMacRoman).fits;
}

std::vector<int> RivalsOf(int codePage) {
    std::vector<int> rivals;
    if (IsDoubleByte(codePage)) {
        rivals.assign(std::begin(kDoubleBytePages), std::end(kDoubleBytePages));
    } else {
        rivals.assign(std::begin(kSingleBytePages), std::end(kSingleBytePages));
    }
    std::erase(rivals, codePage);
    return rivals;
}

bool Checks::RivalFits(int codePage) {
    for (int rival : RivalsOf(codePage)) {
        if (Fits(rival)) {
            return true;
        }
    }
    return false;
}

bool Checks::Settled(int codePage) const {
    // A Greek letter of ISO-8859-7 that 1253 reads otherwise (Ά is B6
    // there, ¶ in 1253).
    if (codePage == 1253) {
        for (unsigned char b : IsoLettersReadOtherwise("ISO-8859-7")) {
            if (bytes_.byteCounts[b] != 0) {
                return false;
            }
        }
    }
    return true;
}

// Found once: it costs a decoding of the whole sample.
const std::optional<Charset>& Checks::UnmappedHolding() {
    if (!unmapped_) {
        unmapped_ = fromUchardet_ == 0 ? HoldingSetOfUnmappedAnswer(uchardetAnswer_, sample_)
                                       : std::nullopt;
    }
    return *unmapped_;
}

// ISO-8859-2 holds the Central European letters elsewhere than 1250: without
// a detector to tell them apart, where it reads the table as plausibly, and
// otherwise, 1250 is not told.
bool Checks::HeldByIso(int codePage) {
    if (codePage != 1250 || !uchardetAnswer_.empty()) {
        return false;
    }
    if (!isoRival_) {
        const std::optional<Charset> iso = CharsetByName("ISO-8859-2");
        isoRival_ = !ReadAlike({1250, kIso88592}) && iso &&
                    FitsScript(1250, ProfileOf(sample_, *iso), sample_);
    }
    return *isoRival_;
}

bool Checks::UnmappedRival(int codePage) {
    const std::optional<Charset>& holding = UnmappedHolding();
    return holding && DecodeToUtf8(sample_, *holding) != DecodeToUtf8(sample_, CharsetOf(codePage));
}

bool Checks::ReadAlike(const std::vector<int>& codePages) const {
    const CodePageTable* first = charsets::TableFor(codePages.front());
    for (int codePage : codePages) {
        const CodePageTable* table = charsets::TableFor(codePage);
        for (int b = 0x80; b < 256; ++b) {
            if (bytes_.byteCounts[b] != 0 && (table->bytes[b] != ByteKind::Single ||
                                              table->characters[b] != first->characters[b])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace varnoke::detect
