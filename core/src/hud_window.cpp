/*
 * Shows or hides the HUD window, first moving it next to the bubble when there is one.
 */
#include "ixel/hud_window.hpp"

#include "ixel/keep_on_screen.hpp"
#include "ixel/placement.hpp"
#include "ixel/settings.hpp"

namespace ixel {

void place_hud_beside_bubble(Shell& shell) {
    const auto position = shell.outer_position(kBubble);
    const MonitorLookup monitor = bubble_monitor(shell);
    // An unknown bubble position or monitor leaves the HUD where it is.
    if (!position || !monitor) return;
    const double scale = shell.scale_factor(kHud).value_or(1.0);
    (void)shell.move(kHud, place_hud(*position, *monitor, scale));
}

void set_hud(App& app, bool visible) {
    Shell& shell = app.shell;
    if (!shell.has_window(kHud)) return;
    if (!visible) {
        (void)shell.hide(kHud);
        return;
    }
    // Moved before it is shown, so a hidden HUD does not first appear at its old place.
    if (shell.has_window(kBubble)) place_hud_beside_bubble(shell);
    // Shown without focus: the HUD must not take the keyboard from the panel.
    (void)shell.show(kHud);
}

}  // namespace ixel
