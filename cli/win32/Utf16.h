// UTF-8, the program's text, to and from UTF-16, the text of Windows' calls.
#pragma once

#include <string>
#include <string_view>

namespace varnoke::cli {

// Invalid sequences become U+FFFD, as Windows converts them.
std::wstring Utf16Of(std::string_view utf8);
std::string Utf8Of(std::wstring_view utf16);

} // namespace varnoke::cli
