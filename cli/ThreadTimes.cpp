/*
 * Decides from the environment whether thread figures are wanted, and formats a run's timings as
 * lines in the order the engine lists them, leaving the printing to the caller.
 */
#include "ThreadTimes.h"

#include <cstdio>
#include <cstdlib>

namespace varnoke::cli {

bool ThreadTimesWanted() {
    const char* value = std::getenv(kThreadTimesVariable);
    // A variable set to empty text counts as unset.
    return value != nullptr && value[0] != '\0';
}

std::vector<std::string> ThreadTimesLines(const RunTimings& timings) {
    std::vector<std::string> lines;
    int parsers = 0;
    for (const ThreadTiming& timing : timings.threads) {
        std::string name;
        switch (timing.thread) {
        case RunThread::TableWriter:
            name = "table-writer";
            break;
        case RunThread::Parser:
            // Parsers are numbered from 1 by their place in the list.
            name = "parser-" + std::to_string(++parsers);
            break;
        case RunThread::PointWriter:
            name = "point-writer";
            break;
        case RunThread::Io:
            name = "io";
            break;
        }
        char figures[160];
        // Only the figures go through the fixed buffer, where snprintf cuts anything past 159
        // characters instead of overrunning it.
        std::snprintf(figures, sizeof figures,
                      " seconds=%.4f cpu=%.4f waited=%.4f waits=%ld writing=%.4f", timing.seconds,
                      timing.cpu, timing.waited, timing.waits, timing.writing);
        lines.push_back("thread times: " + name + figures);
    }
    return lines;
}

} // namespace varnoke::cli
