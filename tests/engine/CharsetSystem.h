// What the character-set tests ask of the system: text written in a set the
// engine carries no table of (ICU on Linux; none on Windows), and the locale
// variables set for one test.
#pragma once

#include <string>
#include <string_view>

namespace varnoke::test {

// `utf8` written in the set `name`; empty where the system has no such set
// or a character has no byte form there.
std::string EncodeWithSystem(std::string_view utf8, const char* name);

// Sets the environment variable `name` to `value`, or removes it for nullptr.
void SetEnvironment(const char* name, const char* value);

} // namespace varnoke::test
