// The Unicode forms a table can start with, for the character-set module and
// the system's converters alike.
#pragma once

namespace varnoke {

enum class UnicodeForm { None, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

} // namespace varnoke
