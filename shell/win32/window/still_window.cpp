#include "window/still_window.hpp"

#include "ixel/placement.hpp"
#include "window/layered_window.hpp"
#include "window/monitor_read.hpp"
#include "window/still_picture.hpp"

namespace ixel::win32 {

void become_per_monitor_dpi_aware() { SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2); }

Result<UniqueWindow> show_still_window(const WindowSettings& settings) {
    if (!settings.first_frame) return fail("the window \"", settings.label, "\" has no still first frame");
    const double scale = primary_scale();
    // The window's position in physical pixels, as the core scales a logical
    // constant.
    const POINT position = settings.position
                               ? POINT{scale_constant(settings.position->x, scale),
                                       scale_constant(settings.position->y, scale)}
                               : POINT{0, 0};
    return show_layered_window({
        .title = settings.title,
        .position = position,
        .picture = still_for_scale(*settings.first_frame, settings.size, scale),
        .click_through = false,
    });
}

}  // namespace ixel::win32
