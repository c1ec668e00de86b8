// The character-set detector both builds ask for a proposal: uchardet (on
// Linux Debian's library, on Windows the same version built from Debian's
// source).
#pragma once

#include <string>
#include <string_view>

namespace varnoke::proposals {

// uchardet's answer for a sample of a table's lines, by the name it gives
// ("UHC", "WINDOWS-1252", "ISO-8859-2", ...); empty where it gives none.
std::string UchardetAnswer(std::string_view sample);

} // namespace varnoke::proposals
