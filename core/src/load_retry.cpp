/*
 * Decides from the rule table whether a failed load is tried again, and doubles the wait per
 * attempt up to a longest delay.
 */
#include "ixel/load_retry.hpp"

#include <algorithm>

namespace ixel {

bool is_retried(LoadFailure failure) {
    const auto it = std::ranges::find(kLoadFailureRules, failure, &LoadFailureRule::failure);
    return it != kLoadFailureRules.end() && it->retried;
}

std::chrono::milliseconds retry_delay(unsigned attempt) {
    auto delay = kFirstRetryDelay;
    for (unsigned i = 0; i < attempt && delay < kLongestRetryDelay; ++i) delay *= 2;
    return std::min(delay, kLongestRetryDelay);
}

}  // namespace ixel
