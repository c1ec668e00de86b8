// How the run's threads spent it, for benchmarks: with VARNOKE_THREAD_TIMES
// set in the environment, varnoke-convert shows one line a thread after the
// run (see bench/run --profile).
#pragma once

#include <string>
#include <vector>

#include <varnoke/engine.h>

namespace varnoke::cli {

// The environment variable that asks for the lines.
inline constexpr const char* kThreadTimesVariable = "VARNOKE_THREAD_TIMES";

// True when the environment asks for the lines.
bool ThreadTimesWanted();

// One line a thread: "thread times: NAME seconds=S cpu=C waited=W waits=N
// writing=X", NAME one of table-writer, parser-1, parser-2, point-writer, io.
std::vector<std::string> ThreadTimesLines(const RunTimings& timings);

} // namespace varnoke::cli
