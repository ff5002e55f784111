#include "ixel/unseen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ixel {
namespace {

TEST(UnseenCauses, UnseenWhileAnyCauseHoldsAndReportsOnlyChanges) {
    UnseenCauses causes;
    EXPECT_FALSE(causes.unseen());
    struct Step {
        UnseenCause cause;
        bool holds;
        bool changed;
        bool unseen;
    };
    const std::vector<Step> steps{
        {UnseenCause::covered, false, false, false},     // ending what never held
        {UnseenCause::screensaver, true, true, true},
        {UnseenCause::screensaver, true, false, true},   // told twice
        {UnseenCause::locked, true, false, true},        // a second cause
        {UnseenCause::screensaver, false, false, true},  // the lock still holds
        {UnseenCause::blanked, true, false, true},
        {UnseenCause::locked, false, false, true},
        {UnseenCause::blanked, false, true, false},      // the last one ends
        {UnseenCause::covered, true, true, true},
        {UnseenCause::covered, false, true, false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(causes.set(steps[i].cause, steps[i].holds), steps[i].changed);
        EXPECT_EQ(causes.unseen(), steps[i].unseen);
    }
}

TEST(Covers, AFullScreenActiveWindowOverTheBubblesCentre) {
    const ActiveWindow left_monitor{true, {0, 0}, {1920, 1080}};
    const ActiveWindow right_monitor{true, {1920, 0}, {2560, 1440}};
    const ActiveWindow windowed{false, {0, 0}, {1920, 1080}};
    struct Case {
        const char* name;
        ActiveWindow active;
        Position centre;
        bool covered;
    };
    const std::vector<Case> cases{
        {"same monitor", left_monitor, {1800, 1000}, true},
        {"top-left corner", left_monitor, {0, 0}, true},
        {"last pixel", left_monitor, {1919, 1079}, true},
        {"just right of it", left_monitor, {1920, 500}, false},
        {"just below it", left_monitor, {500, 1080}, false},
        {"other monitor", right_monitor, {1800, 1000}, false},
        {"on the right monitor", right_monitor, {4000, 1400}, true},
        {"not full-screen", windowed, {1800, 1000}, false},
        {"left of a window at a negative place", {true, {-1920, 0}, {1920, 1080}}, {-1, 10}, true},
        {"empty window", {true, {0, 0}, {0, 0}}, {0, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(covers(c.active, c.centre), c.covered) << c.name;
    }
}

}  // namespace
}  // namespace ixel
