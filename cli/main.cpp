// varnoke-convert: converts a tab-separated table of points into a point
// shapefile set from the command line.
#include "ConvertCommand.h"
#include "StandardStreams.h"

int main(int argc, char** argv) {
    varnoke::cli::StandardStreams streams;
    const varnoke::cli::ProgramArguments args(argc, argv);
    return varnoke::cli::RunConvertCommand(args.Count(), args.Values(),
                                           {streams.Out(), streams.Err(), streams.ErrTerminal()});
}
