// UTF-8, the dialog's text inside, and UTF-16, the text of the wide-character
// Windows API.
#pragma once

#include <string>
#include <string_view>

namespace varnoke::win32 {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring Widen(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view utf16);

} // namespace varnoke::win32
