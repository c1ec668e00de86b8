// Where the running program lies, for the files that ship beside it.
#pragma once

#include <string>

namespace varnoke::crs {

// The folder of the running executable, in UTF-8, without a separator at
// its end; empty when the system cannot tell.
std::string ProgramFolder();

} // namespace varnoke::crs
