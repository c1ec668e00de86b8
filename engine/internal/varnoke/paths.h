// Output names. Internal to the engine (and its tests).
#pragma once

#include <string>

namespace varnoke {

// The output path without its extension: the extension is the part of the
// last path component ('/' and '\' separate components) from its last '.'.
std::string StripExtension(const std::string& path);

// True when something exists at `path`.
bool FileExists(const std::string& path);

} // namespace varnoke
