#include "desktop/display_changes.hpp"

#include "ixel/placement.hpp"
#include "ixel/settings.hpp"

namespace ixel::win32 {

void place_again_beside_bubble(Shell& shell) {
    const auto bubble = shell.outer_position(kBubble);
    const auto bubble_size = shell.outer_size(kBubble);
    const MonitorLookup monitor = shell.current_monitor(kBubble);
    if (!bubble || !bubble_size || !monitor) return;
    if (shell.is_visible(kHud) == true) {
        (void)shell.move(kHud, place_hud(*bubble, *monitor, shell.scale_factor(kHud).value_or(1.0)));
    }
    if (shell.is_visible(kPanel) == true) {
        (void)shell.move(kPanel,
                         place_panel(*bubble, bubble_size->height, *monitor, shell.scale_factor(kPanel).value_or(1.0)));
    }
}

}  // namespace ixel::win32
