/*
 * Checks how the panel and the bubble trade places on a fake shell. Each test sets the state of
 * the two fake windows, calls toggle_panel, present_panel or bring_up_panel, and compares the
 * ordered log of window actions and broadcasts with the expected one. Queries are logged apart
 * from actions, so a test can also tell what was asked. The fake windows keep their new state, so
 * one call's result is the next call's starting point.
 */
#include "ixel/panel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

// Bubble shown at (1800, 900), 72 high, on a 1920 x 1080 monitor; the panel
// placed beside it goes to (1492, 188).
struct PanelTest : ::testing::Test {
    // Declared before app, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the shell outlives the app.
    FakeShell shell;
    App app{shell};

    // Tests with tables call this again for each row to start from fresh windows, and clear the
    // log after it.
    void SetUp() override {
        shell.add(kBubble, testing::bubble_window(Position{1800, 900}));
        shell.add(kPanel, FakeWindow{.visible = false});
    }
};

// The order is part of the expectation: the move precedes the show, so the panel is already in
// place when it appears, and the broadcast comes last.
const Calls kBringUp{"move panel 1492,188", "hide bubble", "unminimize panel",
                     "show panel",          "focus panel", "emit ixel-listen false"};
const Calls kPutAway{"hide panel", "show bubble", "emit ixel-listen true"};

struct DecisionCase {
    std::optional<bool> visible;  // nullopt: the query fails
    std::optional<bool> minimized;
    // Whether is_minimized may be asked: only a panel known to be visible needs that second
    // question.
    bool minimized_asked;
    const Calls* expected;
};

// A failed query has a fixed reading: unknown visibility counts as hidden, so the panel comes up,
// and unknown minimized counts as not minimized, so a visible panel is put away.
TEST_F(PanelTest, DecisionTable) {
    const std::vector<DecisionCase> cases{
        {false, false, false, &kBringUp},
        {false, true, false, &kBringUp},
        {std::nullopt, false, false, &kBringUp},
        {true, true, true, &kBringUp},
        {true, false, true, &kPutAway},
        {true, std::nullopt, true, &kPutAway},
    };
    for (const auto& c : cases) {
        SetUp();
        shell.clear_log();
        shell.window(kPanel).visible = c.visible;
        shell.window(kPanel).minimized = c.minimized;
        toggle_panel(app);
        const auto what = ::testing::Message()
                          << "visible " << (c.visible ? int(*c.visible) : -1) << ", minimized "
                          << (c.minimized ? int(*c.minimized) : -1);
        EXPECT_EQ(shell.calls(), *c.expected) << what;
        const Calls queries = shell.queries();
        EXPECT_EQ(std::count(queries.begin(), queries.end(), "is_minimized panel"),
                  c.minimized_asked ? 1 : 0)
            << what;
    }
}

// A request to see the program never puts the panel away: a hidden or
// minimized panel comes up beside the bubble, a shown one is only focused
// where it stands.
TEST_F(PanelTest, PresentBringsUpOrFocuses) {
    struct Case {
        bool visible;
        bool minimized;
        Calls expected;
    };
    const std::vector<Case> cases{
        {false, false, kBringUp},
        {true, true, kBringUp},
        {true, false, Calls{"focus panel"}},
    };
    for (const auto& c : cases) {
        SetUp();
        shell.clear_log();
        shell.window(kPanel).visible = c.visible;
        shell.window(kPanel).minimized = c.minimized;
        present_panel(app);
        EXPECT_EQ(shell.calls(), c.expected) << "visible " << c.visible << ", minimized " << c.minimized;
    }
    // With no panel window there is nothing to present, and the bubble must be left alone too.
    shell.remove(kPanel);
    shell.clear_log();
    present_panel(app);
    EXPECT_TRUE(shell.calls().empty());
}

TEST_F(PanelTest, TwoCallsBringUpThenPutAway) {
    toggle_panel(app);
    EXPECT_EQ(shell.calls(), kBringUp);
    EXPECT_EQ(shell.window(kPanel).visible, true);
    EXPECT_EQ(shell.window(kBubble).visible, false);
    shell.clear_log();
    toggle_panel(app);
    EXPECT_EQ(shell.calls(), kPutAway);
    EXPECT_EQ(shell.window(kPanel).visible, false);
    EXPECT_EQ(shell.window(kBubble).visible, true);
}

// The log is checked once, after both calls in both bubble states; hiding the bubble here would
// leave the user without either window.
TEST_F(PanelTest, NoPanelDoesNothing) {
    shell.remove(kPanel);
    for (bool bubble_visible : {true, false}) {
        shell.window(kBubble).visible = bubble_visible;
        toggle_panel(app);
        bring_up_panel(app);
    }
    EXPECT_TRUE(shell.calls().empty());
}

// Without a bubble there is no place to work from, so the move drops out along with the hide and
// show of the bubble, but the broadcasts still go out.
TEST_F(PanelTest, NoBubble) {
    shell.remove(kBubble);
    toggle_panel(app);
    EXPECT_EQ(shell.calls(), (Calls{"unminimize panel", "show panel", "focus panel",
                                    "emit ixel-listen false"}));
    shell.clear_log();
    toggle_panel(app);
    EXPECT_EQ(shell.calls(), (Calls{"hide panel", "emit ixel-listen true"}));
}

TEST_F(PanelTest, FailedGeometryReadSkipsOnlyTheMove) {
    const std::vector<void (*)(FakeWindow&)> failures{
        [](FakeWindow& w) { w.position = std::nullopt; },
        [](FakeWindow& w) { w.size = std::nullopt; },
        [](FakeWindow& w) { w.monitor = std::nullopt; },
    };
    // The expected sequence without its first entry, the move.
    const Calls unmoved(kBringUp.begin() + 1, kBringUp.end());
    for (std::size_t i = 0; i < failures.size(); ++i) {
        SetUp();
        shell.clear_log();
        failures[i](shell.window(kBubble));
        toggle_panel(app);
        EXPECT_EQ(shell.calls(), unmoved) << "failure " << i;
    }
}

TEST_F(PanelTest, PlacementUsesThePanelsScaleWithFallbackToOne) {
    shell.window(kBubble).scale = 3.0;  // not the one that counts
    shell.window(kPanel).scale = 1.25;
    shell.window(kBubble).size = Size{90, 90};
    toggle_panel(app);
    // At scale 1 the panel stands 428 left of the monitor's right edge (1920 - 1492) and 712 above
    // the bubble's top (900 - 188). Times 1.25 these are 535 and 890, giving 1385 and 10.
    EXPECT_EQ(shell.calls().front(), "move panel 1385,10");

    SetUp();
    shell.clear_log();
    shell.window(kPanel).scale = std::nullopt;
    toggle_panel(app);
    EXPECT_EQ(shell.calls().front(), "move panel 1492,188");
}

TEST_F(PanelTest, BubbleOnNoKnownMonitorPlacesAboveUnclamped) {
    shell.window(kBubble).position = Position{40, 100};
    // An engaged value holding no monitor, unlike the plain nullopt of the failed read above: the
    // query succeeded and found none, so the move is still made, and 100 - 712 gives -612.
    shell.window(kBubble).monitor = std::optional<Monitor>{};
    toggle_panel(app);
    EXPECT_EQ(shell.calls().front(), "move panel 40,-612");
}

// The fake logs an action even when it fails, so the full log shows that no step waits for the
// success of an earlier one.
TEST_F(PanelTest, FailedWindowActionsDoNotStopTheSequence) {
    shell.window(kPanel).actions_fail = true;
    shell.window(kBubble).actions_fail = true;
    toggle_panel(app);
    EXPECT_EQ(shell.calls(), kBringUp);
}

TEST_F(PanelTest, MinimizedPanelIsBroughtUpAndPlacedAgain) {
    shell.window(kPanel).visible = true;
    shell.window(kPanel).minimized = true;
    toggle_panel(app);
    EXPECT_EQ(shell.calls(), kBringUp);
    EXPECT_EQ(shell.window(kPanel).minimized, false);
}

}  // namespace
}  // namespace ixel
