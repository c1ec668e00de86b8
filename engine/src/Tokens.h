// Splitting a line at TABs: a run of TABs is one separator, and TABs at the
// start or end of a line produce no token.
#pragma once

#include <cstring>
#include <string_view>

namespace varnoke {

// Calls `visit` with each token in order until it returns false.
template <typename Visit> void ForEachToken(std::string_view line, Visit&& visit) {
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end) {
        while (p < end && *p == '\t') {
            ++p;
        }
        if (p == end) {
            return;
        }
        const void* tab = std::memchr(p, '\t', static_cast<std::size_t>(end - p));
        const char* tokenEnd = tab ? static_cast<const char*>(tab) : end;
        if (!visit(std::string_view(p, static_cast<std::size_t>(tokenEnd - p)))) {
            return;
        }
        p = tokenEnd;
    }
}

} // namespace varnoke
