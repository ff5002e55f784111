/*
 * Checks which load failures are retried and how long each retry waits.
 */
#include "ixel/load_retry.hpp"

#include <gtest/gtest.h>

namespace ixel {
namespace {

using namespace std::chrono_literals;

TEST(LoadRetry, FailuresTheNetworkCanMendAreRetriedOnAGrowingScheduleCappedAtTenSeconds) {
    EXPECT_TRUE(is_retried(LoadFailure::connection_refused));
    EXPECT_TRUE(is_retried(LoadFailure::unreachable));
    EXPECT_TRUE(is_retried(LoadFailure::name_not_resolved));
    EXPECT_TRUE(is_retried(LoadFailure::timed_out));
    EXPECT_FALSE(is_retried(LoadFailure::certificate));
    EXPECT_FALSE(is_retried(LoadFailure::http_status));
    EXPECT_FALSE(is_retried(LoadFailure::cancelled));
    EXPECT_FALSE(is_retried(LoadFailure::other));

    // The delay doubles from 500 ms to 8 s at attempt 4; attempt 5 would give 16 s and is capped
    // at 10 s.
    const std::chrono::milliseconds expected[] = {500ms, 1s, 2s, 4s, 8s, 10s, 10s, 10s};
    for (unsigned attempt = 0; attempt < std::size(expected); ++attempt) {
        EXPECT_EQ(retry_delay(attempt), expected[attempt]) << attempt;
    }
    // Doubling this many times would overflow, so the cap must hold for huge attempt numbers too.
    EXPECT_EQ(retry_delay(4'000'000'000u), 10s);
}

}  // namespace
}  // namespace ixel
