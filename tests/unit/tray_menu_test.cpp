/*
 * Checks the tray menu's fixed rows and what choosing each of them does. handle_menu_item picks
 * the action by the item's id and acts on the app, whose fake shell logs the resulting calls; a
 * preview goes through a starter passed in by the caller, so it can be counted here without
 * running.
 */
#include "ixel/tray_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "ixel/settings.hpp"
#include "ixel/state.hpp"

namespace ixel {
namespace {

using testing::FakeShell;
using testing::FakeWindow;
using Calls = std::vector<std::string>;

// Ids, labels and order are all pinned. The labels and the shortcut also occur in the notice
// expected below, so a change to one of them touches both tests.
TEST(TrayMenu, FourItemsInOrder) {
    std::vector<std::string> rows;
    for (const auto& item : kTrayMenu) {
        rows.push_back(std::string(item.id) + "|" + std::string(item.label) + "|" +
                       std::string(item.accelerator));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"show|Show / hide Ixel|Ctrl+Shift+J",
                                              "toggle-listen|Pause / resume listening|",
                                              "preview|Preview Ixel states|", "quit|Quit|"}));
}

TEST(TrayMenu, NoTrayNoticeNamesTheOtherWaysIn) {
    EXPECT_EQ(no_tray_notice(),
              "this desktop shows no tray icons; reach Ixel with Ctrl+Shift+J and the "
              "launcher's actions (Show / hide Ixel, Pause / resume listening, Preview Ixel states, Quit)");
}

struct TrayMenuTest : ::testing::Test {
    FakeShell shell;
    App app{shell};
    int previews = 0;
    // Only counts, and checks that the handler passes on the very app it was given, not a copy.
    PreviewStarter starter = [this](App& started) {
        EXPECT_EQ(&started, &app);
        ++previews;
    };

    // The panel starts hidden, so the first "show" opens it.
    void SetUp() override {
        shell.add(kBubble);
        shell.add(kPanel, FakeWindow{.visible = false});
    }
};

// Opening the panel ends with listen "false" and hiding it with "true". Only the last call is
// compared, so other window calls may come before it.
TEST_F(TrayMenuTest, ShowTogglesThePanel) {
    handle_menu_item(app, "show", starter);
    EXPECT_EQ(shell.window(kPanel).visible, true);
    EXPECT_EQ(shell.calls().back(), "emit ixel-listen false");
    handle_menu_item(app, "show", starter);
    EXPECT_EQ(shell.window(kPanel).visible, false);
    EXPECT_EQ(shell.calls().back(), "emit ixel-listen true");
}

// A minimized panel still has visible set, so a toggle that looked at that flag alone would hide
// it instead of restoring it.
TEST_F(TrayMenuTest, ShowBringsUpAMinimizedPanel) {
    shell.window(kPanel).visible = true;
    shell.window(kPanel).minimized = true;
    handle_menu_item(app, "show", starter);
    EXPECT_EQ(shell.window(kPanel).minimized, false);
    EXPECT_EQ(shell.calls().back(), "emit ixel-listen false");
}

TEST_F(TrayMenuTest, ToggleListenTwice) {
    handle_menu_item(app, "toggle-listen", starter);
    EXPECT_EQ(shell.calls(), (Calls{"emit ixel-mic false", R"(emit ixel-state "muted")"}));
    // A state set from elsewhere while paused leaves the switch alone.
    set_ixel_state(app, "listening");
    EXPECT_FALSE(app.flags.listening_enabled);
    shell.clear_log();
    handle_menu_item(app, "toggle-listen", starter);
    EXPECT_TRUE(app.flags.listening_enabled);
    EXPECT_EQ(shell.calls(), (Calls{"emit ixel-mic true", R"(emit ixel-state "idle")"}));
}

// The second choice is not held back by the first. The log stays empty because the handler itself
// sends no state; that is left to the run.
TEST_F(TrayMenuTest, PreviewStartsARunEachTime) {
    handle_menu_item(app, "preview", starter);
    handle_menu_item(app, "preview", starter);
    EXPECT_EQ(previews, 2);
    EXPECT_TRUE(shell.calls().empty());
}

// The fake only records the requested code, so the test can go on and read it.
TEST_F(TrayMenuTest, QuitRequestsExitZero) {
    handle_menu_item(app, "quit", starter);
    EXPECT_EQ(shell.exit_code(), 0);
}

// Ids have to match exactly: a different case, an underscore for the hyphen or a trailing space is
// enough to make the handler do nothing.
TEST_F(TrayMenuTest, OtherIdsAreIgnored) {
    for (std::string_view id : {"", "Show", "QUIT", "toggle_listen", "preview ", "1", "hide"}) {
        handle_menu_item(app, id, starter);
    }
    EXPECT_TRUE(shell.calls().empty());
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(app.flags.listening_enabled);
}

}  // namespace
}  // namespace ixel
