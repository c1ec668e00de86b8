// Windows: no converters beyond the engine's own tables.
#include "CharsetSystem.h"

#include <cstdlib>

namespace varnoke::test {

std::string EncodeWithSystem(std::string_view, const char*) {
    return {};
}

void SetEnvironment(const char* name, const char* value) {
    _putenv_s(name, value == nullptr ? "" : value);
}

} // namespace varnoke::test
