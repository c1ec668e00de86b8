/*
 * Encodes UTF-8 text into a named charset through ICU, and sets or clears environment variables
 * for the tests.
 */
#include "CharsetSystem.h"

#include <cstdlib>

#include <unicode/ucnv.h>

namespace varnoke::test {

std::string EncodeWithSystem(std::string_view utf8, const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* from = ucnv_open("UTF-8", &status);
    UConverter* to = ucnv_open(name, &status);
    // One check covers both opens, because ICU calls do nothing once status holds a failure;
    // closing a null converter is allowed.
    if (U_FAILURE(status)) {
        ucnv_close(from);
        ucnv_close(to);
        return {};
    }
    // Without this, a character the charset lacks would be replaced by a substitute instead of
    // failing the conversion.
    ucnv_setFromUCallBack(to, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::string out(utf8.size() * 4 + 16, '\0');
    char* target = out.data();
    const char* source = utf8.data();
    ucnv_convertEx(to, from, &target, out.data() + out.size(), &source, utf8.data() + utf8.size(),
                   nullptr, nullptr, nullptr, nullptr, true, true, &status);
    ucnv_close(from);
    ucnv_close(to);
    if (U_FAILURE(status)) {
        return {};
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
}

void SetEnvironment(const char* name, const char* value) {
    if (value == nullptr) {
        ::unsetenv(name);
    } else {
        ::setenv(name, value, 1);
    }
}

} // namespace varnoke::test
