#include "ixel/after_set_up.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ixel {
namespace {

TEST(AfterSetUp, EarlyRequestsWaitAndRunInOrderThenLaterOnesRunAtOnce) {
    AfterSetUp gate;
    std::string ran;
    gate.run_or_wait([&] { ran += "a"; });
    gate.run_or_wait([&] {
        ran += "b";
        // Asked while the waiting ones run: the step is done, so at once.
        gate.run_or_wait([&] { ran += "c"; });
    });
    EXPECT_EQ(ran, "");
    gate.set_up_done();
    EXPECT_EQ(ran, "abc");
    gate.run_or_wait([&] { ran += "d"; });
    EXPECT_EQ(ran, "abcd");
}

}  // namespace
}  // namespace ixel
