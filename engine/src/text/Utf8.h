// The UTF-8 primitives the character sets, the lines and the values share.
#pragma once

#include <cstddef>
#include <string_view>

namespace varnoke {

// The length of the valid UTF-8 sequence that starts at text[i] (1 for an
// ASCII byte), 0 where none does: a stray or overlong byte, a surrogate, a
// code point past U+10FFFF, or a sequence cut by the end of `text`.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// The number of leading bytes of `text` to keep when it must fit in
// `maxBytes`: the cut never splits a UTF-8 character of valid UTF-8 text;
// text that is not valid UTF-8 is cut at the byte.
std::size_t Utf8SafeCut(std::string_view text, std::size_t maxBytes);

} // namespace varnoke
