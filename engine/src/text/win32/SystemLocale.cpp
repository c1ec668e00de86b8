/*
 * Takes the ANSI code page from Windows, not from the environment.
 */
#include "text/SystemLocale.h"

#include <windows.h>

namespace varnoke::system_locale {

int AnsiCodePage() {
    return static_cast<int>(GetACP());
}

bool LocaleFromEnvironment() {
    return false;
}

} // namespace varnoke::system_locale
