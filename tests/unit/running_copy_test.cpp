#include "ixel/running_copy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ixel {
namespace {

TEST(RunningCopy, DecisionTable) {
    struct Case {
        RunningCopy found;
        std::string detail;
        bool start_here;
        int exit_code;
        std::string report;
    };
    const std::vector<Case> cases{
        {RunningCopy::none, "", true, 0, ""},
        {RunningCopy::no_bus, "Could not connect", true, 0, ""},
        {RunningCopy::answered, "", false, 0, ""},
        {RunningCopy::silent, "", false, 1,
         "ixel-desktop: error: Ixel is already running but did not answer within 3 s"},
        {RunningCopy::refused, "No such method (org.freedesktop.DBus.Error.UnknownMethod)", false, 1,
         "ixel-desktop: error: Ixel is already running but refused to show its panel: No such method "
         "(org.freedesktop.DBus.Error.UnknownMethod)"},
        {RunningCopy::refused, "", false, 1,
         "ixel-desktop: error: Ixel is already running but refused to show its panel: no reason given"},
    };
    for (const auto& c : cases) {
        const StartDecision decision = decide_start(c.found, c.detail);
        const auto what = ::testing::Message() << "case " << static_cast<int>(c.found) << " '" << c.detail << "'";
        EXPECT_EQ(decision.start_here, c.start_here) << what;
        if (!c.start_here) {
            EXPECT_EQ(decision.exit_code, c.exit_code) << what;
        }
        EXPECT_EQ(decision.report, c.report) << what;
    }
}

}  // namespace
}  // namespace ixel
