/*
 * Switches between the panel and the bubble: bringing up one hides the other and reports the
 * change through emit_listen. Window questions can go unanswered, and each function picks a
 * default for that. Windows are looked up again before use, because either may be missing.
 */
#include "ixel/panel.hpp"

#include "ixel/keep_on_screen.hpp"
#include "ixel/placement.hpp"
#include "ixel/settings.hpp"
#include "ixel/state.hpp"

namespace ixel {

void place_panel_beside_bubble(Shell& shell) {
    const auto position = shell.outer_position(kBubble);
    const auto size = shell.outer_size(kBubble);
    const MonitorLookup monitor = bubble_monitor(shell);
    // Without all three readings the panel stays where it is.
    if (!position || !size || !monitor) return;
    const double scale = shell.scale_factor(kPanel).value_or(1.0);
    (void)shell.move(kPanel, place_panel(*position, size->height, *monitor, scale, shell.outer_size(kPanel)));
}

void place_shown_panel_again(App& app) {
    Shell& shell = app.shell;
    if (!shell.has_window(kPanel) || !shell.has_window(kBubble)) return;
    // Unknown visibility counts as not shown, while an unknown maximized state does not stop the
    // move.
    if (shell.is_visible(kPanel) != true || shell.is_maximized(kPanel) == true) return;
    place_panel_beside_bubble(shell);
}

void put_away_panel(App& app) {
    Shell& shell = app.shell;
    if (shell.has_window(kPanel)) (void)shell.hide(kPanel);
    if (shell.has_window(kBubble)) (void)shell.show(kBubble);
    emit_listen(app, true);
}

void bring_up_panel(App& app) {
    Shell& shell = app.shell;
    if (!shell.has_window(kPanel)) return;
    // Placement reads the bubble's position and size, so it comes before the bubble is hidden.
    if (shell.has_window(kBubble)) place_panel_beside_bubble(shell);
    if (shell.has_window(kBubble)) (void)shell.hide(kBubble);
    // Each step is tried even when the one before failed.
    (void)shell.unminimize(kPanel);
    (void)shell.show(kPanel);
    (void)shell.focus(kPanel);
    emit_listen(app, false);
}

void present_panel(App& app) {
    if (is_panel_hidden(app)) {
        bring_up_panel(app);
        return;
    }
    (void)app.shell.focus(kPanel);
}

// An unknown visibility counts as hidden, but an unknown minimized state does not.
bool counts_as_hidden(std::optional<bool> visible, std::optional<bool> minimized) {
    return !visible.value_or(false) || minimized.value_or(false);
}

bool is_panel_hidden(App& app) {
    Shell& shell = app.shell;
    if (!shell.has_window(kPanel)) return true;
    const auto visible = shell.is_visible(kPanel);
    return counts_as_hidden(visible, shell.is_minimized(kPanel));
}

void toggle_panel(App& app) {
    Shell& shell = app.shell;
    if (!shell.has_window(kPanel)) return;
    const auto visible = shell.is_visible(kPanel);
    // The minimized state is asked for only when the panel is visible; otherwise the panel counts
    // as hidden whatever the answer.
    const auto minimized = visible.value_or(false) ? shell.is_minimized(kPanel) : std::nullopt;
    if (counts_as_hidden(visible, minimized)) {
        bring_up_panel(app);
    } else {
        put_away_panel(app);
    }
}

}  // namespace ixel
