#include "ixel/window_events.hpp"

#include <array>

#include "ixel/keep_on_screen.hpp"
#include "ixel/panel.hpp"
#include "ixel/settings.hpp"

namespace ixel {
namespace {

// A maximized panel behaves as an ordinary window; at any other size it
// floats and cannot be minimized. Set on every resize.
bool panel_resized(App& app) {
    Shell& shell = app.shell;
    const bool maximized = shell.is_maximized(kPanel).value_or(false);
    (void)shell.set_always_on_top(kPanel, !maximized);
    (void)shell.set_minimizable(kPanel, maximized);
    return false;
}

// The panel is never destroyed: closing only puts it away, and the next
// toggle brings it back with its page as it was.
bool panel_close_requested(App& app) {
    put_away_panel(app);
    return true;
}

bool panel_framed(App& app) {
    place_shown_panel_again(app);
    return false;
}

bool bubble_moved(App& app) {
    keep_on_screen_after_bubble_move(app);
    return false;
}

// Sent for every window; the bubble's copy does the work once.
bool monitors_changed(App& app) {
    keep_on_screen_after_monitor_change(app);
    return false;
}

struct Reaction {
    std::string_view label;
    WindowEvent event;
    bool (*run)(App&);
};

constexpr std::array kReactions{
    Reaction{kPanel, WindowEvent::resized, panel_resized},
    Reaction{kPanel, WindowEvent::close_requested, panel_close_requested},
    Reaction{kPanel, WindowEvent::framed, panel_framed},
    Reaction{kBubble, WindowEvent::moved, bubble_moved},
    Reaction{kBubble, WindowEvent::monitors_changed, monitors_changed},
};

}  // namespace

bool handle_window_event(App& app, std::string_view label, WindowEvent event) {
    for (const Reaction& r : kReactions) {
        if (r.label == label && r.event == event) return r.run(app);
    }
    return false;
}

}  // namespace ixel
