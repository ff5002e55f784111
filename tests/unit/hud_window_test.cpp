/*
 * Checks where the HUD window is put and when it is left alone. Each test sets up window records
 * in a FakeShell, calls set_hud on the App and compares the logged actions, so both a missing and
 * an extra call fail. Showing moves before it shows; hiding only hides.
 */
#include "ixel/hud_window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "ixel/settings.hpp"

namespace ixel {
namespace {

using testing::FakeShell;
using testing::FakeWindow;
using Calls = std::vector<std::string>;

using testing::kFullHd;

struct HudTest : ::testing::Test {
    FakeShell shell;
    App app{shell};

    void SetUp() override {
        shell.add(kBubble, testing::bubble_window(Position{1800, 900}));
        shell.add(kPanel);
        shell.add(kHud, FakeWindow{.visible = false});
    }
};

TEST_F(HudTest, ShowPlacesBesideTheBubbleWithoutFocus) {
    set_hud(app, true);
    // The HUD goes 146 above the bubble's top: 900 - 754. The whole log is compared, so a focus
    // call would fail here.
    EXPECT_EQ(shell.calls(), (Calls{"move hud 1532,754", "show hud"}));
    // Showing it again places it again.
    shell.window(kBubble).position = Position{20, 50};
    set_hud(app, true);
    // Above the bubble the HUD would start at 50 - 146 = -96, off the monitor, so it goes to y
    // 134, below the bubble's bottom at 122.
    EXPECT_EQ(shell.calls(), (Calls{"move hud 1532,754", "show hud", "move hud 8,134", "show hud"}));
}

TEST_F(HudTest, HideTouchesNothingElse) {
    set_hud(app, false);
    EXPECT_EQ(shell.calls(), (Calls{"hide hud"}));
    set_hud(app, false);
    EXPECT_EQ(shell.calls(), (Calls{"hide hud", "hide hud"}));
}

TEST_F(HudTest, CollapsedBubbleIsPlacedAsAnExpandedOne) {
    shell.window(kBubble).size = Size{20, 72};
    set_hud(app, true);
    EXPECT_EQ(shell.calls().front(), "move hud 1532,754");
}

TEST_F(HudTest, UsesTheHudsScaleWithFallbackToOne) {
    shell.window(kHud).scale = 1.25;
    set_hud(app, true);
    shell.window(kHud).scale = std::nullopt;
    set_hud(app, true);
    EXPECT_EQ(shell.calls(),
              (Calls{"move hud 1435,718", "show hud", "move hud 1532,754", "show hud"}));
}

TEST_F(HudTest, ShownUnmovedWhenTheBubbleCannotBeRead) {
    const std::vector<void (*)(FakeShell&)> failures{
        [](FakeShell& s) { s.remove(kBubble); },
        [](FakeShell& s) { s.window(kBubble).position = std::nullopt; },
        [](FakeShell& s) { s.window(kBubble).monitor = std::nullopt; },
    };
    for (std::size_t i = 0; i < failures.size(); ++i) {
        // Puts back the windows that the previous round removed or changed.
        SetUp();
        shell.clear_log();
        failures[i](shell);
        set_hud(app, true);
        EXPECT_EQ(shell.calls(), (Calls{"show hud"})) << "failure " << i;
    }
}

TEST_F(HudTest, SizeReadFailureDoesNotMatter) {
    shell.window(kBubble).size = std::nullopt;
    set_hud(app, true);
    EXPECT_EQ(shell.calls(), (Calls{"move hud 1532,754", "show hud"}));
}

TEST_F(HudTest, NoBubbleMonitorPlacesUnclamped) {
    shell.window(kBubble).position = Position{20, 50};
    shell.window(kBubble).monitor = std::optional<Monitor>{};
    set_hud(app, true);
    // Same bubble place as the second one in the first test, but with no monitor to keep within,
    // the negative coordinates stand.
    EXPECT_EQ(shell.calls().front(), "move hud -134,-96");
}

TEST_F(HudTest, NoHudDoesNothing) {
    shell.remove(kHud);
    set_hud(app, true);
    set_hud(app, false);
    // The fake logs actions even on missing windows, so an empty log means none was tried.
    EXPECT_TRUE(shell.calls().empty());
}

}  // namespace
}  // namespace ixel
