/*
 * Feeds the whole sample to a fresh uchardet detector and copies the answer out before deleting
 * the detector, which owns that string.
 */
#include "text/detect/Proposals.h"

#include <uchardet.h>

namespace varnoke::proposals {

std::string UchardetAnswer(std::string_view sample) {
    std::string answer;
    if (uchardet_t detector = uchardet_new()) {
        if (uchardet_handle_data(detector, sample.data(), sample.size()) == 0) {
            uchardet_data_end(detector);
            answer = uchardet_get_charset(detector);
        }
        uchardet_delete(detector);
    }
    return answer;
}

} // namespace varnoke::proposals
