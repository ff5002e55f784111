#include "window/hud_window.hpp"

#include "ixel/placement.hpp"
#include "window/layered_window.hpp"
#include "window/monitor_read.hpp"

namespace ixel::win32 {

Position hud_position(Position bubble) {
    const auto monitor = monitor_at(POINT{bubble.x, bubble.y});
    return place_hud(bubble, monitor, monitor ? monitor->scale_factor : 1.0);
}

Result<UniqueWindow> show_hud_window(const WindowSettings& hud, Position bubble, const StillPicture& picture) {
    const Position position = hud_position(bubble);
    return show_layered_window({
        .title = hud.title,
        .position = POINT{position.x, position.y},
        .picture = picture,
        .click_through = true,
    });
}

}  // namespace ixel::win32
