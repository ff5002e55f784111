#include "ixel/window_events.hpp"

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

struct WindowEventsTest : ::testing::Test {
    FakeShell shell;
    App app{shell};

    void SetUp() override {
        shell.add(kBubble, FakeWindow{.visible = false});
        shell.add(kPanel);
        shell.add(kHud);
    }
};

struct ResizeCase {
    std::optional<bool> maximized;
    bool on_top;
    bool minimizable;
};

TEST_F(WindowEventsTest, ResizeDerivesFloatingFromMaximized) {
    const std::vector<ResizeCase> cases{
        {true, false, true},
        {false, true, false},
        {std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        shell.clear_log();
        shell.window(kPanel).maximized = c.maximized;
        EXPECT_FALSE(handle_window_event(app, kPanel, WindowEvent::resized));
        const std::string on_top = c.on_top ? "true" : "false";
        const std::string minimizable = c.minimizable ? "true" : "false";
        EXPECT_EQ(shell.calls(), (Calls{"set_always_on_top panel " + on_top,
                                        "set_minimizable panel " + minimizable}));
    }
}

TEST_F(WindowEventsTest, ResizeSetsPropertiesEvenWhenAlreadySetOrFailing) {
    shell.window(kPanel).always_on_top = true;
    shell.window(kPanel).actions_fail = true;
    handle_window_event(app, kPanel, WindowEvent::resized);
    EXPECT_EQ(shell.calls(), (Calls{"set_always_on_top panel true", "set_minimizable panel false"}));
}

TEST_F(WindowEventsTest, CloseOfThePanelIsCancelledAndPutsItAway) {
    EXPECT_TRUE(handle_window_event(app, kPanel, WindowEvent::close_requested));
    EXPECT_EQ(shell.calls(), (Calls{"hide panel", "show bubble", "emit ixel-listen true"}));
    EXPECT_TRUE(shell.has_window(kPanel));
    EXPECT_EQ(shell.window(kPanel).visible, false);
}

TEST_F(WindowEventsTest, CloseWithoutBubbleStillSendsListen) {
    shell.remove(kBubble);
    EXPECT_TRUE(handle_window_event(app, kPanel, WindowEvent::close_requested));
    EXPECT_EQ(shell.calls(), (Calls{"hide panel", "emit ixel-listen true"}));
}

// Once the desktop has framed the panel, a shown panel is placed again by its
// outer size; a hidden or maximized one is left where it is.
TEST_F(WindowEventsTest, FramedPanelIsPlacedAgainWhenShown) {
    struct Case {
        bool visible;
        bool maximized;
        bool moved;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases) {
        shell.add(kBubble, testing::bubble_window({1800, 900})).visible = !c.visible;
        FakeWindow& panel = shell.add(kPanel);
        panel.visible = c.visible;
        panel.maximized = c.maximized;
        panel.size = Size{422, 725};
        shell.clear_log();
        EXPECT_FALSE(handle_window_event(app, kPanel, WindowEvent::framed));
        const Calls expected = c.moved ? Calls{"move panel 1490,163"} : Calls{};
        EXPECT_EQ(shell.calls(), expected) << c.visible << c.maximized;
    }
}

TEST_F(WindowEventsTest, OtherWindowsAreLeftAlone) {
    for (std::string_view label : {kBubble, kHud, std::string_view("Panel"),
                                   std::string_view("panel "), std::string_view("pane"),
                                   std::string_view("")}) {
        for (WindowEvent event : {WindowEvent::resized, WindowEvent::close_requested}) {
            EXPECT_FALSE(handle_window_event(app, label, event)) << label;
        }
    }
    EXPECT_TRUE(shell.calls().empty());
    EXPECT_TRUE(shell.queries().empty());
}

}  // namespace
}  // namespace ixel
