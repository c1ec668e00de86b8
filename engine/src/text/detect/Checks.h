// The checks of one decision, each computed once: for each candidate code
// page its validity over the whole table and what the characters it yields
// from the sample say (Of), and built on these whether it fits the table
// (Fits), whether a page of the same structure fits as well (RivalFits),
// whether the table's characters settle it (Settled), and the rivals that
// uchardet's answer and ISO-8859-2 stand for. The detector's rules ask these
// in their order; a check asked twice costs nothing the second time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/Charset.h"
#include "text/detect/ByteEvidence.h"

namespace varnoke::detect {

// What one code page yields: checked once per decision.
struct Check {
    int codePage;
    bool valid;
    bool fits;       // valid, and the characters are those of its language
    bool strong;     // enough characters to go by
    double evidence; // what real text bears out (Evidence)
};

class Checks {
public:
    // `sample` as ByteEvidence::Sample gives it, `uchardetAnswer` uchardet's
    // answer for it (empty: none).
    Checks(const ByteEvidence& bytes, std::string sample, std::string uchardetAnswer,
           std::string_view languageHint, bool crOnlyLineEnds);

    const std::string& Sample() const { return sample_; }
    const std::string& UchardetAnswer() const { return uchardetAnswer_; }
    // The code page uchardet's answer stands for, where the table's bytes
    // let it stand for it; 0 otherwise.
    int FromUchardet() const { return fromUchardet_; }
    // The code page of the user's language; 0 for none.
    int Hinted() const { return hinted_; }
    bool CrOnlyLineEnds() const { return crOnlyLineEnds_; }

    // The code page checked: valid over the whole table, and the characters
    // it yields from the sample.
    Check Of(int codePage);

    // A CR-only table comes from a Mac: none of the single-byte Windows code
    // pages (detectors take Mac Roman for 1252).
    bool Allowed(int codePage) const;

    // Whether the code page is allowed and fits, and neither a reading that
    // real text bears out better (Korean against Chinese) nor Mac Roman
    // (against 1250 and 1252) fits in its stead.
    bool Fits(int codePage);

    // Whether a code page of the same byte structure fits as well.
    bool RivalFits(int codePage);

    // Whether the table's characters settle a code page.
    bool Settled(int codePage) const;

    // The set of uchardet's answer where it names no code page we give and
    // holds.
    const std::optional<Charset>& UnmappedHolding();

    // Whether ISO-8859-2 holds the table where it reads it otherwise than
    // 1250 (without uchardet's answer to tell them apart).
    bool HeldByIso(int codePage);

    // Whether the set uchardet names that we do not give holds the table and
    // reads it otherwise than the code page.
    bool UnmappedRival(int codePage);

    // True when the single-byte code pages read every byte of the table that
    // lies outside ASCII as the same character.
    bool ReadAlike(const std::vector<int>& codePages) const;

private:
    // Korean syllables read as Chinese, or Chinese read as Korean: whether
    // real text bears out one reading well and the other clearly less.
    bool BornOut(int codePage, int rival);

    const ByteEvidence& bytes_;
    const std::string sample_;
    const std::string uchardetAnswer_;
    const int fromUchardet_;
    const int hinted_;
    const bool crOnlyLineEnds_;

    std::vector<Check> checks_;
    std::optional<std::optional<Charset>> unmapped_;
    std::optional<bool> isoRival_;
};

// The code pages that share the byte structure of `codePage` (double-byte or
// single-byte): where one fits, the other may too.
std::vector<int> RivalsOf(int codePage);

} // namespace varnoke::detect
