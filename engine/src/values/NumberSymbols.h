// The number symbols of a table's character set.
#pragma once

#include <varnoke/values.h>

#include "text/Charset.h"

namespace varnoke {

// The bytes the set's text has for the no-break spaces, the degree sign and
// the primes (see NumberSymbols): UTF-8's for UTF-8 and every set converted
// to UTF-8; a kept code page's own (B0 for the degree sign in the 125x
// pages, A1 C6 in 949, 81 8B in 932); none for bytes of no known set.
NumberSymbols NumberSymbolsOf(const Charset& charset);

} // namespace varnoke
