// After a display change the shown HUD and panel go where the core's
// placement puts them beside the bubble, on the bubble's monitor; hidden ones
// stay, and a bubble whose place cannot be read moves nothing.
#include <gtest/gtest.h>

#include "../unit/fake_shell.hpp"
#include "desktop/display_changes.hpp"
#include "ixel/placement.hpp"
#include "ixel/settings.hpp"

namespace ixel::win32 {
namespace {

using testing::FakeShell;
using testing::FakeWindow;

// A smaller monitor than the one the windows were placed on.
const Monitor kSmall{"small", {0, 0}, {1280, 800}, 1.0};
constexpr Position kBubbleAt{1180, 620};

std::string move_text(std::string_view label, Position to) {
    return "move " + std::string(label) + " " + std::to_string(to.x) + "," + std::to_string(to.y);
}

TEST(DisplayChanges, ShownWindowsArePlacedAgainBesideTheBubble) {
    const std::string panel = move_text(kPanel, place_panel(kBubbleAt, 72, kSmall, 1.0));
    const std::string hud = move_text(kHud, place_hud(kBubbleAt, kSmall, 1.0));
    struct Case {
        const char* what;
        bool panel_shown;
        bool hud_shown;
        bool bubble_read;
        std::vector<std::string> calls;
    } cases[] = {
        {"the panel shown", true, false, true, {panel}},
        {"the HUD shown", false, true, true, {hud}},
        {"both shown", true, true, true, {hud, panel}},
        {"both hidden", false, false, true, {}},
        {"the bubble's place unread", true, true, false, {}},
    };
    for (const Case& c : cases) {
        FakeShell shell;
        FakeWindow& bubble = shell.add(kBubble, testing::bubble_window(kBubbleAt));
        bubble.visible = !c.panel_shown;
        bubble.monitor = std::optional<Monitor>{kSmall};
        if (!c.bubble_read) bubble.position = std::nullopt;
        shell.add(kPanel).visible = c.panel_shown;
        shell.add(kHud).visible = c.hud_shown;
        place_again_beside_bubble(shell);
        EXPECT_EQ(shell.calls(), c.calls) << c.what;
    }
}

}  // namespace
}  // namespace ixel::win32
