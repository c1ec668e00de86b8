// One conversion run from arbitrary bytes, with the checks that must hold
// after any run. Used by the fuzzer and by the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnoke::fuzz {

// The first byte says how many of the following bytes set field options
// (one byte a field: bit 0 clears Export, bit 1 sets X, bit 2 sets Y, bits 3
// and 4 the type, where 3 is no valid type); the rest is the input table.
// Runs the conversion in `folder` and returns an empty string when every
// check holds, else what failed. Removes the run's files afterwards.
std::string RunAndCheck(const std::uint8_t* data, std::size_t size, const std::string& folder);

} // namespace varnoke::fuzz
