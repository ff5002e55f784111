/*
 * Checks two pure functions that give the program's web pages the usual browser keys: one turns a
 * key press into an action or nothing, the other turns an action and the current zoom into the
 * next zoom. Neither keeps any state, so the cases can run in any order.
 */
#include "ixel/browser_keys.hpp"

#include <gtest/gtest.h>

namespace ixel {
namespace {

// Flags left out of a row stand for keys that are not held. An empty result means that the press
// is not a browser key and is left for the page or the program.
TEST(BrowserKeys, BrowserKeys) {
    using A = BrowserKeyAction;
    struct Case {
        KeyChord press;
        std::optional<A> action;
    };
    const Case cases[] = {
        {{"f5"}, A::reload},
        {{"f5", false, true}, A::reload_bypassing_cache},
        {{"f5", true}, A::reload_bypassing_cache},
        {{"r", true}, A::reload},
        {{"r", true, true}, A::reload_bypassing_cache},
        {{"r"}, std::nullopt},  // typing
        {{"r", true, false, true}, std::nullopt},
        {{"plus", true, true}, A::zoom_in},
        {{"equal", true}, A::zoom_in},
        {{"kp_add", true}, A::zoom_in},
        {{"plus"}, std::nullopt},
        {{"minus", true}, A::zoom_out},
        {{"kp_subtract", true}, A::zoom_out},
        {{"0", true}, A::zoom_reset},
        {{"0"}, std::nullopt},
        {{"j", true, true}, std::nullopt},  // the program's own shortcut
    };
    for (const auto& c : cases) {
        EXPECT_EQ(browser_key_action(c.press), c.action)
            << c.press.key << " ctrl " << c.press.ctrl << " shift " << c.press.shift << " alt " << c.press.alt;
    }
}

// A step goes to the nearest level in its direction rather than adding a fixed amount: from 1.05,
// which is no level, zooming in gives 1.1 and zooming out gives 1.0. At 5.0 and 0.25 a further
// step changes nothing, and an action that is not a zoom keeps the value.
TEST(BrowserKeys, ZoomStepsThroughTheLevelsAndStopsAtTheEnds) {
    using A = BrowserKeyAction;
    EXPECT_DOUBLE_EQ(zoom_after(A::zoom_in, 1.0), 1.1);
    EXPECT_DOUBLE_EQ(zoom_after(A::zoom_out, 1.0), 0.9);
    EXPECT_DOUBLE_EQ(zoom_after(A::zoom_in, 1.05), 1.1);
    EXPECT_DOUBLE_EQ(zoom_after(A::zoom_out, 1.05), 1.0);
    EXPECT_DOUBLE_EQ(zoom_after(A::zoom_in, 5.0), 5.0);
    EXPECT_DOUBLE_EQ(zoom_after(A::zoom_out, 0.25), 0.25);
    EXPECT_DOUBLE_EQ(zoom_after(A::zoom_reset, 2.5), 1.0);
    EXPECT_DOUBLE_EQ(zoom_after(A::reload, 2.5), 2.5);
}

}  // namespace
}  // namespace ixel
