/*
 * Checks that the bubble, and a shown panel or HUD, return to a visible place after the monitors
 * change or a drag ends off every monitor. A test sets the monitor list and window records in the
 * FakeShell, passes window events to the App and compares the logged moves. The App remembers the
 * bubble's last good place between events, so a moved event, or note_bubble_home, must come before
 * the change under test.
 */
#include "ixel/keep_on_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "ixel/panel.hpp"
#include "ixel/placement.hpp"
#include "ixel/settings.hpp"
#include "ixel/window_events.hpp"

namespace ixel {
namespace {

using testing::FakeShell;
using testing::FakeWindow;
using Calls = std::vector<std::string>;

const Monitor kLaptop{"eDP", {0, 0}, {1920, 1080}, 1.0};
// Covers x 1920 to 3199 and y 0 to 1023. The laptop is 56 rows taller, so the corner below this
// monitor is shown by none.
const Monitor kRight{"HDMI", {1920, 0}, {1280, 1024}, 1.0};
const Monitor kRightSmaller{"HDMI", {1920, 0}, {1024, 768}, 1.0};
const Monitor kAbove{"DP", {0, -1024}, {1280, 1024}, 1.0};

// Must keep the exact form in which FakeShell::move logs its action, since whole log lines are
// compared.
std::string move_text(std::string_view label, Position to) {
    return "move " + std::string(label) + " " + std::to_string(to.x) + "," + std::to_string(to.y);
}

// The bubble, the panel and the HUD on a laptop with a monitor right of it;
// the application has seen the bubble where the test puts it.
struct KeepOnScreenTest : ::testing::Test {
    FakeShell shell;
    App app{shell};

    void SetUp() override {
        app.bubble_home.start = LogicalPoint{1180, 620};
        shell.set_monitors({kLaptop, kRight});
    }

    // Replaces all three records, so a loop can call it for each case. The moved event lets the
    // app note the bubble's place on the current monitors, and clearing the log afterwards leaves
    // only what the test itself causes.
    void start_at(Position bubble, bool panel_shown = false, bool hud_shown = false) {
        FakeWindow& b = shell.add(kBubble, testing::bubble_window(bubble));
        b.visible = !panel_shown;
        FakeWindow panel;
        panel.visible = panel_shown;
        panel.size = Size{422, 725};
        shell.add(kPanel, panel);
        FakeWindow hud;
        hud.visible = hud_shown;
        hud.size = Size{380, 132};
        shell.add(kHud, hud);
        (void)handle_window_event(app, kBubble, WindowEvent::moved);
        shell.clear_log();
    }
};

// The bubble keeps its distance to the nearer edge on each axis. From 2652,300 it was 3200 - 2652
// = 548 from the right edge, so x becomes 1920 - 548 = 1372 and y stays 300. From 3000,900 it
// becomes 2944 - 200 = 2744 and 768 - 124 = 644.
TEST_F(KeepOnScreenTest, TheBubbleComesBackWhenItsMonitorGoesOrShrinks) {
    struct Case {
        const char* what;
        Position bubble;
        std::vector<Monitor> now;
        Calls calls;
    } cases[] = {
        {"its monitor removed", {2652, 300}, {kLaptop}, {move_text(kBubble, {1372, 300})}},
        {"its monitor smaller", {3000, 900}, {kLaptop, kRightSmaller}, {move_text(kBubble, {2744, 644})}},
        {"a monitor added", {2652, 300}, {kLaptop, kRight, kAbove}, {}},
        {"another monitor removed", {100, 100}, {kLaptop}, {}},
        {"no monitor known", {2652, 300}, {}, {}},
    };
    for (const auto& c : cases) {
        start_at(c.bubble);
        shell.set_monitors(c.now);
        EXPECT_FALSE(handle_window_event(app, kBubble, WindowEvent::monitors_changed));
        EXPECT_EQ(shell.calls(), c.calls) << c.what;
        // The next start_at needs both monitors back, or its bubble would be noted while no
        // monitor shows it.
        shell.set_monitors({kLaptop, kRight});
    }
}

TEST_F(KeepOnScreenTest, ShownPanelAndHudArePlacedAgainBesideTheBubbleThatCameBack) {
    start_at({2652, 300}, true, true);
    shell.set_monitors({kLaptop});
    (void)handle_window_event(app, kPanel, WindowEvent::monitors_changed);  // the other windows' copies do nothing
    (void)handle_window_event(app, kHud, WindowEvent::monitors_changed);
    EXPECT_TRUE(shell.calls().empty());
    (void)handle_window_event(app, kBubble, WindowEvent::monitors_changed);
    // Both followers are expected beside this new place, not the old one. The bubble is hidden
    // while the panel is shown, and is moved all the same.
    const Position back{1372, 300};
    EXPECT_EQ(shell.calls(), (Calls{move_text(kBubble, back),
                                    move_text(kPanel, place_panel(back, 72, kLaptop, 1.0, Size{422, 725})),
                                    move_text(kHud, place_hud(back, kLaptop, 1.0))}));
}

TEST_F(KeepOnScreenTest, AStrandedFollowerIsPlacedAgainThoughTheBubbleStays) {
    start_at({100, 900}, true, false);
    // The user dragged the panel onto the right monitor, which then went.
    shell.window(kPanel).position = Position{2200, 100};
    shell.set_monitors({kLaptop});
    (void)handle_window_event(app, kBubble, WindowEvent::monitors_changed);
    EXPECT_EQ(shell.calls(), (Calls{move_text(kPanel, place_panel({100, 900}, 72, kLaptop, 1.0, Size{422, 725}))}));
}

TEST_F(KeepOnScreenTest, AMaximizedPanelIsLeftToTheDesktop) {
    start_at({2652, 300}, true, false);
    shell.window(kPanel).maximized = true;
    shell.set_monitors({kLaptop});
    (void)handle_window_event(app, kBubble, WindowEvent::monitors_changed);
    EXPECT_EQ(shell.calls(), (Calls{move_text(kBubble, {1372, 300})}));
}

// The bubble's centre decides, 36 in from its corner. At 3180 the centre is 3216, past the right
// edge at 3200, although 20 columns still show; at -30 it is 6, so the bubble may stay.
TEST_F(KeepOnScreenTest, ADragEndingWhereNoMonitorShowsTheBubbleIsUndone) {
    struct Case {
        const char* what;
        Position dropped;
        Calls calls;
    } cases[] = {
        {"in the corner under the right monitor", {2500, 1040}, {move_text(kBubble, {1500, 600})}},
        {"past the right edge", {3180, 500}, {move_text(kBubble, {1500, 600})}},
        {"half over the left edge, centre shown", {-30, 500}, {}},
        {"onto the right monitor", {2500, 500}, {}},
    };
    for (const auto& c : cases) {
        start_at({1500, 600});
        shell.window(kBubble).position = c.dropped;
        (void)handle_window_event(app, kBubble, WindowEvent::moved);
        EXPECT_EQ(shell.calls(), c.calls) << c.what;
    }
}

TEST_F(KeepOnScreenTest, TheFirstPlaceIsOnlyNoted) {
    // The start place off a small screen stays: nothing moves the bubble at
    // creation.
    shell.set_monitors({Monitor{"eDP", {0, 0}, {1024, 600}, 1.0}});
    shell.add(kBubble, testing::bubble_window({1180, 620}));
    (void)handle_window_event(app, kBubble, WindowEvent::moved);
    EXPECT_TRUE(shell.calls().empty());
}

TEST_F(KeepOnScreenTest, TheHomeNotedAtStartMakesTheFirstStrandingDragUndone) {
    shell.add(kBubble, testing::bubble_window({1500, 600}));
    // Without this call the moved event below would be the first place seen, and would only be
    // noted.
    note_bubble_home(app);
    shell.window(kBubble).position = Position{3180, 500};
    (void)handle_window_event(app, kBubble, WindowEvent::moved);
    EXPECT_EQ(shell.calls(), (Calls{move_text(kBubble, {1500, 600})}));
}

TEST_F(KeepOnScreenTest, ABubbleStrandedAtStartComesBackToTheStartPlaceOfTheNewPrimary) {
    // Started where no monitor showed it; a change of the monitors finds it
    // stranded and puts it at its start place, counted from the primary's
    // corner.
    const Monitor primary_right{"HDMI", {1280, 0}, {1920, 1080}, 1.0};
    shell.set_monitors({Monitor{"eDP", {0, 0}, {1024, 600}, 1.0}});
    shell.add(kBubble, testing::bubble_window({1180, 620}));
    (void)handle_window_event(app, kBubble, WindowEvent::moved);
    // The new layout still does not show the bubble: its centre 1216,656 lies below the 600 rows
    // of one monitor and left of the other, which starts at 1280.
    shell.set_monitors({primary_right, Monitor{"eDP", {0, 0}, {1280, 600}, 1.0}});
    (void)handle_window_event(app, kBubble, WindowEvent::monitors_changed);
    EXPECT_EQ(shell.calls(), (Calls{move_text(kBubble, {1280 + 1180, 620})}));
}

TEST_F(KeepOnScreenTest, PlacementUsesTheMonitorThatShowsMostOfTheBubble) {
    // GTK's answer for the bubble's monitor would be the laptop; most of the
    // bubble is on the right monitor, so the panel opens there.
    start_at({1900, 900});
    // At x 1900 the bubble has 20 columns on the laptop and 52 on the right monitor.
    shell.window(kBubble).monitor = std::optional<Monitor>{kLaptop};
    place_panel_beside_bubble(shell);
    EXPECT_EQ(shell.calls(), (Calls{move_text(kPanel, place_panel({1900, 900}, 72, kRight, 1.0, Size{422, 725}))}));
}

}  // namespace
}  // namespace ixel
