// The plausibility profile of a decoding: how many of the characters a code
// page yields from the sample are plausible in their context, which scripts
// its letters are of, its Latin words and the Hangul syllables and Han
// characters real text holds; and what the profile says of the code page:
// whether its characters are those of its language (FitsScript) and how much
// of them real text bears out (Evidence).
#pragma once

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "text/Charset.h"
#include "text/detect/Letters.h"

namespace varnoke::detect {

// The share of a decoding's non-ASCII characters that must be plausible.
inline constexpr double kMinPlausible = 0.95;

// How plausible the characters of a decoding are.
struct Profile {
    bool decoded = false;
    std::size_t nonAscii = 0;    // characters outside ASCII
    std::size_t implausible = 0; // of these: bad or out of place
    std::size_t letters = 0;     // non-ASCII letters
    std::array<std::size_t, kGroupCount> groups{};
    std::size_t spacedHan = 0; // Han characters with a space and a Han character after them
    // Western symbols inside words or against letters outside ASCII: the
    // sure mark of a wrong single-byte code page ("Wa³brzych", "¶więto").
    std::size_t strayed = 0;
    // The words of the Latin script with a letter outside ASCII, folded to
    // lower case, each once.
    std::set<std::u32string> words;
    // Hangul syllables and Han characters, and of these those real text holds.
    std::size_t hangul = 0;
    std::size_t hangulSeen = 0;
    std::size_t han = 0;
    std::size_t hanSeen = 0;

    std::size_t Count(Group g) const { return groups[static_cast<std::size_t>(g)]; }
    double Plausible() const {
        return nonAscii == 0
                   ? 0.0
                   : static_cast<double>(nonAscii - implausible) / static_cast<double>(nonAscii);
    }
    double Share(std::size_t count) const {
        return letters == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(letters);
    }
};

// The profile of `sample` decoded in `charset`; not `decoded` for a set that
// does not decode. Undecodable bytes count as implausible.
Profile ProfileOf(std::string_view sample, const Charset& charset);

// How much of a decoding real text bears out: for a Latin code page, the
// share of its words that read as words of a language the page serves (each
// word by the language it reads best in, so that a list across borders
// counts as it is written); for 949 the share of its Hangul syllables that
// Korean text holds, for 936 and 950 the share of its Han characters that
// Chinese text holds. 1 where there is nothing to weigh.
double Evidence(int codePage, const Profile& p);

// Whether a decoding's characters are those of the code page's language.
// `sample` is the text decoded.
bool FitsScript(int codePage, const Profile& p, std::string_view sample);

} // namespace varnoke::detect
