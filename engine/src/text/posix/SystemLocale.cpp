/*
 * Gives 0 for the ANSI code page and points to the environment.
 */
#include "text/SystemLocale.h"

namespace varnoke::system_locale {

int AnsiCodePage() {
    return 0;
}

bool LocaleFromEnvironment() {
    return true;
}

} // namespace varnoke::system_locale
