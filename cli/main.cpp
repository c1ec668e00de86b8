// varnoke-convert: converts a tab-separated table of points into a point
// shapefile set from the command line.
#include <iostream>

#include <unistd.h>

#include "ConvertCommand.h"

int main(int argc, char** argv) {
    const int terminal = ::isatty(STDERR_FILENO) != 0 ? STDERR_FILENO : -1;
    return varnoke::cli::RunConvertCommand(argc, argv, {std::cout, std::cerr, terminal});
}
