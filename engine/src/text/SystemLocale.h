// The system's locale, as far as character-set detection asks it.
#pragma once

namespace varnoke::system_locale {

// On Linux 0 (the environment's locale names a language, read by
// LanguageHintFromEnvironment); on Windows the ANSI code page (GetACP).
int AnsiCodePage();

// True where the locale is named by the environment (LC_ALL, LC_CTYPE, LANG).
bool LocaleFromEnvironment();

} // namespace varnoke::system_locale
