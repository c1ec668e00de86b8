// Telling the legacy code page of a table: uchardet proposes; validity, the
// characters each candidate yields and what real text bears out of its words
// decide.
//
// The detector gathers its evidence as the bytes stream past (ByteEvidence.h),
// weighs each candidate of the catalogue (CodePages.h) once per decision by
// the plausibility of the characters it yields (Profile.h, Letters.h), and
// asks these checks (Checks.h) in the order of its rules; the first rule that
// names a code page decides:
//   1. uchardet's answer, where the bytes bear it out and no code page of the
//      same structure holds as well;
//   2. where uchardet's answer is a double-byte page that real text does not
//      bear out, the one double-byte page that fits alone, where no
//      single-byte page fits;
//   3. the candidates that hold: uchardet's answer and the pages of its
//      structure where it fits, and, where the rules above name none, every
//      page of the catalogue whose characters are settled; of these, the one
//      with enough characters to go by, where it is measured and neither
//      ISO-8859-2 nor a set uchardet names that we do not give reads the
//      table otherwise;
//   4. the user's language, among the candidates that hold;
//   5. the Latin code pages that fit and read every byte of the table alike:
//      the locale's among them, else the first of kSameTextOrder;
//   6. for a CR-only table, Mac Roman, where no Windows page fits.
// Where none names one, the table is not sure; the likeliest sets (what
// holds, what the user's language suggests, what uchardet said that is at
// least valid) are named for the message either way.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "text/Charset.h"
#include "text/CharsetTables.h"
#include "text/detect/ByteEvidence.h"
#include "text/detect/Checks.h"
#include "text/detect/CodePages.h"
#include "text/detect/Proposals.h"

namespace varnoke {

using namespace detect;

struct LegacyDetector::State : ByteEvidence {};

LegacyDetector::LegacyDetector() : state_(std::make_unique<State>()) {}

LegacyDetector::~LegacyDetector() = default;

std::uint64_t LegacyDetector::BytesFed() const {
    return state_->fed;
}

void LegacyDetector::Feed(std::string_view bytes) {
    state_->Feed(bytes);
}

namespace {

// Rule 1: uchardet's answer, where the bytes bear it out and no code page of
// the same structure holds as well.
int UchardetAnswerHolds(Checks& c) {
    const int answer = c.FromUchardet();
    return c.Fits(answer) && c.Of(answer).strong && c.Settled(answer) && !c.RivalFits(answer)
               ? answer
               : 0;
}

// Rule 2: a double-byte answer that real text does not bear out, where it
// bears out another of the same structure (Korean syllables that GBK reads
// as Han characters): that one, where it fits alone.
int OtherDoubleBytePageBornOut(Checks& c) {
    if (!IsDoubleByte(c.FromUchardet())) {
        return 0;
    }
    std::vector<int> fitting;
    for (int codePage : kDoubleBytePages) {
        if (c.Fits(codePage) && c.Of(codePage).strong) {
            fitting.push_back(codePage);
        }
    }
    const auto fits = [&](int codePage) { return c.Fits(codePage); };
    const bool singleByte =
        std::any_of(std::begin(kSameTextOrder), std::end(kSameTextOrder), fits) || c.Fits(1251) ||
        c.Fits(1253) || c.Of(kMacRoman).fits;
    return fitting.size() == 1 && !singleByte ? fitting.front() : 0;
}

// A candidate that holds, once.
void AddTie(Checks& c, std::vector<int>& ties, int codePage) {
    if (codePage != 0 && c.Fits(codePage) &&
        std::find(ties.begin(), ties.end(), codePage) == ties.end()) {
        ties.push_back(codePage);
    }
}

// Between the answers that hold and the code pages of the same structure
// that hold as well, the user's language breaks the tie.
std::vector<int> TiesOfUchardetAnswer(Checks& c) {
    std::vector<int> ties;
    if (c.Fits(c.FromUchardet())) {
        AddTie(c, ties, c.FromUchardet());
        for (int rival : RivalsOf(c.FromUchardet())) {
            AddTie(c, ties, rival);
        }
    }
    return ties;
}

// Where uchardet's answer settles nothing, every code page the detector
// names is a candidate, and the Latin ones it does not name are rivals, as
// without a proposal. The single-byte pages first, the Latin ones in the
// order of the pages that read alike: where a few bytes fit both, a pair of
// them is likelier one character of a Latin page than a Han character (the
// likeliest set shows the names and cuts them). What the table's characters
// do not settle is no candidate.
void AddEveryCandidate(Checks& c, std::vector<int>& ties) {
    for (int codePage : kSameTextOrder) {
        AddTie(c, ties, codePage);
    }
    for (int codePage : kSingleBytePages) {
        AddTie(c, ties, codePage);
    }
    for (int codePage : kDoubleBytePages) {
        AddTie(c, ties, codePage);
    }
    std::erase_if(ties, [&](int codePage) { return !c.Settled(codePage); });
}

// Rule 3: of the candidates, one with enough characters to go by that fits
// alone (the others stay for the likeliest sets); a set uchardet names that
// we do not give is a rival where it holds and reads the table otherwise.
int StrongCandidateAlone(Checks& c, const std::vector<int>& ties) {
    std::vector<int> strong = ties;
    std::erase_if(strong, [&](int codePage) { return !c.Of(codePage).strong; });
    return strong.size() == 1 && IsMeasured(strong.front()) && !c.HeldByIso(strong.front()) &&
                   !c.UnmappedRival(strong.front())
               ? strong.front()
               : 0;
}

// Rule 4: the hint picks only a code page measured to be found right, whose
// characters are settled.
int HintAmongTies(Checks& c, const std::vector<int>& ties) {
    const int hinted = c.Hinted();
    return hinted != 0 && IsMeasured(hinted) && c.Of(hinted).strong && c.Settled(hinted) &&
                   !c.HeldByIso(hinted) && std::find(ties.begin(), ties.end(), hinted) != ties.end()
               ? hinted
               : 0;
}

// Rule 5: where the code pages that fit the table are Latin ones that read
// every byte of it alike (München, Köln and Süd in 1250, 1252 and 1257), its
// text is known whichever is named: the locale's, else the first of
// kSameTextOrder.
int LatinPagesReadAlike(Checks& c) {
    if (c.Of(kMacRoman).fits) {
        return 0;
    }
    std::vector<int> fitting;
    for (int codePage : kDoubleBytePages) {
        if (c.Fits(codePage)) {
            fitting.push_back(codePage);
        }
    }
    const bool doubleByte = !fitting.empty();
    for (int codePage : kSameTextOrder) {
        if (c.Fits(codePage)) {
            fitting.push_back(codePage);
        }
    }
    for (int codePage : {1251, 1253}) {
        if (c.Fits(codePage)) {
            fitting.push_back(codePage);
        }
    }
    if (doubleByte || fitting.size() < 2 || !c.ReadAlike(fitting)) {
        return 0;
    }
    const int hinted = c.Hinted();
    const int answer =
        std::find(fitting.begin(), fitting.end(), hinted) != fitting.end() && !c.HeldByIso(hinted)
            ? hinted
            : fitting.front();
    return c.HeldByIso(answer) ? 0 : answer;
}

// Rule 6: the Mac's own set for a CR-only table, where no Windows one fits.
int MacRomanOfMac(Checks& c, const std::vector<int>& ties) {
    return c.CrOnlyLineEnds() && ties.empty() && c.Of(kMacRoman).fits && c.Of(kMacRoman).strong &&
                   !c.Of(1252).fits && !c.Of(1250).fits
               ? kMacRoman
               : 0;
}

// The likeliest sets for a message: what holds, what the user's language
// suggests, what uchardet said that is at least valid.
class Likeliest {
public:
    explicit Likeliest(Checks& c) : c_(c) {}

    void Add(const Charset& charset) {
        if (!charset.name.empty() &&
            std::none_of(sets_.begin(), sets_.end(),
                         [&](const Charset& s) { return s.name == charset.name; })) {
            sets_.push_back(charset);
        }
    }

    // A measured code page when it holds (or, with `validEnough`, when it is
    // valid); any other kept code page when it is valid.
    void AddCodePage(int codePage, bool validEnough) {
        const bool macRoman = codePage == kMacRoman;
        if (codePage == 0 || charsets::TableFor(codePage) == nullptr ||
            (!c_.Allowed(codePage) && !macRoman)) {
            return;
        }
        const Check check = c_.Of(codePage);
        const bool holds = macRoman ? check.fits && check.strong : c_.Fits(codePage);
        if (validEnough || !IsMeasured(codePage) ? check.valid : holds) {
            Add(CharsetOf(codePage));
        }
    }

    const std::vector<Charset>& Sets() const { return sets_; }

private:
    Checks& c_;
    std::vector<Charset> sets_;
};

std::vector<Charset> LikeliestSets(Checks& c, int answer, const std::vector<int>& ties) {
    Likeliest likely(c);
    likely.AddCodePage(answer, false);
    for (int codePage : ties) {
        likely.AddCodePage(codePage, false);
    }
    likely.AddCodePage(kMacRoman, false);
    likely.AddCodePage(c.Hinted(), false);
    likely.AddCodePage(c.FromUchardet(), true);
    if (c.FromUchardet() == 0) {
        if (const int windows = WindowsSupersetOf(c.UchardetAnswer()); windows != 0) {
            likely.AddCodePage(windows, true);
        } else if (const std::optional<Charset>& charset = c.UnmappedHolding()) {
            if (charset->convert || c.Of(charset->codePage).valid) {
                likely.Add(*charset);
            }
        }
    }
    return likely.Sets();
}

// The decision: sure of the answer where there is one; else the bytes stay
// and no .cpg is written, names are shown and cut by the likeliest guess.
LegacyDecision DecisionOf(int answer, const std::vector<Charset>& likely) {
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

} // namespace

LegacyDecision LegacyDetector::Decide(std::string_view languageHint, bool crOnlyLineEnds,
                                      Proposals proposals) const {
    std::string sample = state_->Sample();
    std::string uchardetAnswer =
        proposals == Proposals::System ? proposals::UchardetAnswer(sample) : std::string();
    Checks c(*state_, std::move(sample), std::move(uchardetAnswer), languageHint, crOnlyLineEnds);

    int answer = UchardetAnswerHolds(c);
    if (answer == 0) {
        answer = OtherDoubleBytePageBornOut(c);
    }
    std::vector<int> ties = TiesOfUchardetAnswer(c);
    if (answer == 0) {
        AddEveryCandidate(c, ties);
        answer = StrongCandidateAlone(c, ties);
    }
    if (answer == 0) {
        answer = HintAmongTies(c, ties);
    }
    if (answer == 0) {
        answer = LatinPagesReadAlike(c);
    }
    if (answer == 0) {
        answer = MacRomanOfMac(c, ties);
    }
    return DecisionOf(answer, LikeliestSets(c, answer, ties));
}

} // namespace varnoke
