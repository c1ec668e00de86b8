// What varnoke-convert does once its command line is parsed: --list, and
// the conversion.
#pragma once

#include <iosfwd>

#include <varnoke/fileops.h>

#include "CommandLine.h"
#include "ConvertCommand.h"
#include "MessageSink.h"

namespace varnoke::cli {

// Prints the columns of the table `options.input`, one "POSITION<TAB>NAME"
// line each, to `out`. Returns the exit status.
int ListColumns(const ConvertOptions& options, std::ostream& out, MessageSink& messages);

// Converts `options.input` into the set named after `options.output`, after
// checking the character set, the CRS and the columns the options name.
// Tells the user through `messages`, with a progress display unless
// `options.quiet`; the requests to stop that InterruptScope takes (SIGINT,
// SIGTERM, SIGHUP and SIGQUIT; on Windows the console's events) cancel the
// run.
// `fileOps`: the file access of the run, null for the real file system.
// Returns the exit status.
int Convert(const ConvertOptions& options, MessageSink& messages, const FileOps* fileOps = nullptr);

} // namespace varnoke::cli
