// Paths as Windows takes them: the engine's UTF-8 turned into UTF-16, in
// the "\\?\" form that no length limit and no name rewriting applies to.
#pragma once

#include <string>

namespace varnoke::sys {

std::wstring Wide(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

// The absolute "\\?\" form of `path` ("\\?\C:\gis\wells",
// "\\?\UNC\server\share\wells"): relative paths, drive-relative ones
// ("C:wells") included, are resolved against the current folders, and '/'
// becomes '\'. Empty when it cannot be formed.
std::wstring LongPath(const std::string& path);

// `leaf` in the folder whose long form is `folder`.
std::wstring InFolder(const std::wstring& folder, const std::string& leaf);

} // namespace varnoke::sys
