#pragma once
// When the panel tries a failed top-frame load again: which failures, and
// after how long.
#include <array>
#include <chrono>

namespace ixel {

// Why a top-frame load failed.
enum class LoadFailure {
    connection_refused,
    unreachable,
    name_not_resolved,
    timed_out,
    certificate,
    http_status,
    cancelled,
    other,
};

struct LoadFailureRule {
    LoadFailure failure;
    bool retried;
};

// Failures that a server coming up, or the network coming back, can mend are
// tried again; a certificate error or an error status is the server's answer.
inline constexpr std::array kLoadFailureRules{
    LoadFailureRule{LoadFailure::connection_refused, true}, LoadFailureRule{LoadFailure::unreachable, true},
    LoadFailureRule{LoadFailure::name_not_resolved, true},  LoadFailureRule{LoadFailure::timed_out, true},
    LoadFailureRule{LoadFailure::certificate, false},       LoadFailureRule{LoadFailure::http_status, false},
    LoadFailureRule{LoadFailure::cancelled, false},         LoadFailureRule{LoadFailure::other, false},
};

bool is_retried(LoadFailure failure);

inline constexpr std::chrono::milliseconds kFirstRetryDelay{500};
inline constexpr std::chrono::milliseconds kLongestRetryDelay{10'000};

// The wait before retry number `attempt` (0 for the first): doubling from
// kFirstRetryDelay, never over kLongestRetryDelay. A network monitor that
// reports the network back cuts the wait short.
std::chrono::milliseconds retry_delay(unsigned attempt);

}  // namespace ixel
