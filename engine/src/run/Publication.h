#pragma once

// The publication: the set's names and the run's outcome. CheckNames takes
// the set's names before anything is made and refuses a set that exists
// (unless it is to be replaced), names a folder holds, and an input among
// the names. Publish takes the last pass's report once the lines are
// written: it closes the set, writes the log, and names the set and the log
// (an older set set aside and removed), deciding the run's outcome.
// PublishFailureLog names only a log that says the run did not complete.

#include <atomic>
#include <cstdint>

#include <varnoke/engine.h>

namespace varnoke {

class LineReader;
struct HookContext;
struct PassReport;
class SetWriter;
class Verdict;

// True where the set may be made under the writer's names; false, with the
// run refused, where not.
bool CheckNames(SetWriter& writer, const LineReader& input, const RunOptions& options,
                Verdict& verdict);

struct Publishing {
    SetWriter& writer;
    HookContext& context;
    const LineReader& input;
    const RunOptions& options;
    const PassReport& report;
    const std::atomic<std::uint64_t>& bytesRead; // the input read, for the progress
};

void Publish(const Publishing& run, Verdict& verdict);
void PublishFailureLog(SetWriter& writer);

} // namespace varnoke
