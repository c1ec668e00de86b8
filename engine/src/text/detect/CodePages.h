// The detector's catalogue of code pages: the candidates it names (each
// measured to be found right), the structure they share, what uchardet's
// answers and the user's language stand for, and the set each one is.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>
#include <vector>

#include "text/Charset.h"

namespace varnoke::detect {

inline constexpr int kMacRoman = 10000;
inline constexpr int kIso88592 = 28592;

// The code pages uchardet's answers stand for: each measured to be found
// right. The double-byte ones are tracked for validity as the bytes stream
// past, one track per page, in this order.
inline constexpr int kDoubleBytePages[] = {932, 936, 949, 950};
inline constexpr std::size_t kDoubleBytePageCount = std::size(kDoubleBytePages);
inline constexpr int kSingleBytePages[] = {1250, 1251, 1252, 1253};
// The Latin code pages: 1254 and 1257, which uchardet's answers never stand
// for, read a Western table as well, so where one fits too the table is not
// told (unless it reads the same in each); they are named where they alone
// read the table's words as words of their languages. Where those that fit
// read a table alike, the first of them is named, unless the locale's is
// among them.
inline constexpr int kSameTextOrder[] = {1252, 1250, 1257, 1254};

bool IsDoubleByte(int codePage);

// The code pages the detector names: measured to be found right.
bool IsMeasured(int codePage);

// The Latin code pages whose words real text weighs (Mac Roman with them).
bool IsWordPage(int codePage);

// uchardet's answers that were measured to name the right code page (the
// Windows superset of what it names); 0 for any other answer.
int CodePageOfUchardetAnswer(std::string_view name);

// The ANSI code page Windows uses for a language: the tie-breaker; 0 for no
// hint or a language of none.
int CodePageOfHint(std::string_view hint);

// The Windows code page that holds what an ISO 8859 answer names, for a
// suggestion: the detectors name the ISO sets where Windows programs write
// the Windows ones. 0 for other answers.
int WindowsSupersetOf(std::string_view answer);

// The bytes that are letters in an ISO 8859 set and read otherwise in the
// Windows code page its answer stands for; empty for other answers.
const std::vector<unsigned char>& IsoLettersReadOtherwise(std::string_view answer);

// The set of a candidate: Mac Roman or a kept code page.
Charset CharsetOf(int codePage);

} // namespace varnoke::detect
