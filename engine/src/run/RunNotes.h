#pragma once

// The notes: what a run that completed or stopped adds to its result, in
// the user's words (RunResult::notes, RunResult::hints). Takes the run's
// columns and options, the table's form, the last pass's record layout and
// report, and the name of the set's list of lines left out; hands on texts.

#include <string>
#include <vector>

#include <varnoke/engine.h>

namespace varnoke {

struct PassReport;
struct RecordLayout;
struct RunColumns;
struct TableForm;

struct NoteSources {
    const RunColumns& columns;
    const RunOptions& options;
    const TableForm& form;
    const TableFormat& format; // as the last pass read the table
    const RecordLayout& layout;
    const PassReport& report;
    const std::string& skippedName; // the set's list of the lines left out
};

// Adds the run's notes to `notes` (after those already there, but for how
// the table's format was found, which comes first) and its hints to `hints`.
void AddNotes(const NoteSources& in, std::vector<std::string>& notes, std::vector<Hint>& hints);

} // namespace varnoke
