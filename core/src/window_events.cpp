#include "ixel/window_events.hpp"

#include "ixel/panel.hpp"
#include "ixel/settings.hpp"

namespace ixel {

bool handle_window_event(App& app, std::string_view label, WindowEvent event) {
    if (label != kPanel) return false;
    Shell& shell = app.shell;
    switch (event) {
        case WindowEvent::resized: {
            // A maximized panel behaves as an ordinary window; at any other
            // size it floats and cannot be minimized. Set on every resize.
            const bool maximized = shell.is_maximized(kPanel).value_or(false);
            (void)shell.set_always_on_top(kPanel, !maximized);
            (void)shell.set_minimizable(kPanel, maximized);
            return false;
        }
        case WindowEvent::close_requested:
            // The panel is never destroyed: closing only puts it away, and the
            // next toggle brings it back with its page as it was.
            put_away_panel(app);
            return true;
    }
    return false;
}

}  // namespace ixel
