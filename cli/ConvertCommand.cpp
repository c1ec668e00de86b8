#include "ConvertCommand.h"

#include <new>
#include <ostream>

#include <varnoke/engine.h>

#include "CommandLine.h"
#include "ConvertRun.h"
#include "MessageSink.h"

namespace varnoke::cli {

int RunConvertCommand(int argc, const char* const* argv, const Console& console) {
    MessageSink messages(console.err, console.errTerminal);
    try {
        const CommandLine line = ParseCommandLine(argc, argv);
        switch (line.command) {
        case Command::Help:
        case Command::Version:
            console.out << line.text;
            console.out.flush();
            return kExitCompleted;
        case Command::Wrong:
            messages.UsageError(line.text);
            return kExitUsage;
        case Command::List:
            return ListColumns(line.options, console.out, messages);
        case Command::Convert:
            return Convert(line.options, messages);
        }
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        // The engine ends a run cleanly when memory runs out; this is for
        // the command line's own work around it.
        messages.Show(msg::kNoMemory);
        return kExitFailed;
    }
}

} // namespace varnoke::cli
