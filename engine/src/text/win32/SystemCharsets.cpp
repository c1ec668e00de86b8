// Windows: no converters beyond the embedded tables.
#include "text/SystemCharsets.h"

namespace varnoke::system_charsets {

std::optional<SystemCharset> FindSystemCharset(const std::string&) {
    return std::nullopt;
}

bool HasSystemCharsets() {
    return false;
}

// Empty, but it must be a complete type where the destructor below is compiled.
struct SystemTranscoder::State {};

SystemTranscoder::SystemTranscoder() = default;
SystemTranscoder::~SystemTranscoder() = default;

// Never opens anything, so Convert fails as well, leaving its output untouched, and the offset
// stays 0.
bool SystemTranscoder::Open(const std::string&, bool) {
    return false;
}

bool SystemTranscoder::Convert(std::string_view, std::string&, bool) {
    return false;
}

std::uint64_t SystemTranscoder::InvalidOffset() const {
    return 0;
}

} // namespace varnoke::system_charsets
