/*
 * Builds the text that gives the stopping line's number.
 */
#include <varnoke/engine.h>

namespace varnoke {

std::string StoppedMessage(long line) {
    return "Conversion stopped at line " + std::to_string(line) + ". See the LOG file.";
}

} // namespace varnoke
