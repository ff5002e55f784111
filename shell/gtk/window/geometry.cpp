// Geometry, monitor and scale-factor reads. GDK measures in logical pixels;
// everything leaves here in physical pixels, scaled by GDK's integer factor
// of the window or the monitor concerned.
#include <algorithm>
#include <cstdint>

#include "window/window_record.hpp"

namespace ixel::gtk {
namespace {

// A factor of zero or less becomes 1, so a scaled size cannot collapse to zero and the unsigned
// cast in scaled_size gets a positive number.
int positive_scale(int scale) { return scale > 0 ? scale : 1; }

// Coordinates keep their sign, since a monitor may lie left of or above the origin: x = -1920 at
// scale 2 gives -3840.
Position scaled(int x, int y, int scale) { return Position{x * scale, y * scale}; }

// Negative lengths are cut to 0 before the cast, where -1 would otherwise turn into 4294967295.
// For example, 800x600 at scale 2 gives 1600x1200.
Size scaled_size(int width, int height, int scale) {
    const auto factor = static_cast<std::uint32_t>(scale);
    return Size{static_cast<std::uint32_t>(std::max(0, width)) * factor,
                static_cast<std::uint32_t>(std::max(0, height)) * factor};
}

GdkDisplay* display() { return gdk_display_get_default(); }

// Position, size and work area all use this monitor's own factor, so they can be compared with
// each other. GDK may return null for the model or manufacturer, which becomes an empty string
// because a std::string must not be built from null.
MonitorDetails details_of(GdkMonitor* monitor) {
    GdkRectangle geometry{};
    GdkRectangle work_area{};
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    const int scale = positive_scale(gdk_monitor_get_scale_factor(monitor));
    const char* model = gdk_monitor_get_model(monitor);
    const char* maker = gdk_monitor_get_manufacturer(monitor);
    return MonitorDetails{
        .monitor =
            Monitor{
                .name = model ? model : "",
                .position = scaled(geometry.x, geometry.y, scale),
                .size = scaled_size(geometry.width, geometry.height, scale),
                .scale_factor = static_cast<double>(scale),
            },
        .manufacturer = maker ? maker : "",
        .work_position = scaled(work_area.x, work_area.y, scale),
        .work_size = scaled_size(work_area.width, work_area.height, scale),
    };
}

// The scale of the screen as a whole (GTK 3 scales every monitor alike).
int screen_scale() {
    GdkScreen* screen = gdk_screen_get_default();
    GdkWindow* root = screen ? gdk_screen_get_root_window(screen) : nullptr;
    return root ? positive_scale(gdk_window_get_scale_factor(root)) : 1;
}

}  // namespace

int WindowTable::Window::scale() const { return positive_scale(gtk_widget_get_scale_factor(GTK_WIDGET(window))); }

// The extents include the window manager's decorations and are still in logical pixels, so callers
// scale them. Empty while there is no GDK window to measure.
std::optional<GdkRectangle> WindowTable::Window::frame() const {
    GdkWindow* gdk = gdk_window();
    if (!gdk) return std::nullopt;
    GdkRectangle rect{};
    gdk_window_get_frame_extents(gdk, &rect);
    return rect;
}

// Forgets a requested move once the measured frame has arrived there. Both sides are compared in
// physical pixels: at scale 2 a pending (200, 100) is settled when GDK reports (100, 50). Until
// then outer_position keeps answering with the request.
void WindowTable::Window::settle_pending_move() {
    if (!pending_move) return;
    const auto outer = frame();
    if (outer && scaled(outer->x, outer->y, scale()) == *pending_move) pending_move.reset();
}

std::optional<Position> WindowTable::outer_position(std::string_view label) {
    return with_window(label, [](Window& w) -> std::optional<Position> {
        // A move still under way answers with its target, so a caller that has just moved the
        // window does not read the old place back.
        if (w.pending_move) return w.pending_move;
        const auto outer = w.frame();
        if (!outer) return std::nullopt;
        return scaled(outer->x, outer->y, w.scale());
    });
}

std::optional<Size> WindowTable::outer_size(std::string_view label) {
    return with_window(label, [](Window& w) -> std::optional<Size> {
        auto outer = w.frame();
        if (!outer || outer->width < 0 || outer->height < 0) return std::nullopt;
        // A hidden window has no frame around it; it gets its frame back
        // when shown.
        GdkWindow* gdk = w.gdk_window();
        // The remembered border is added only when the window is unmapped and its extents equal
        // the bare GDK window, which shows that no frame is counted yet; otherwise it would count
        // twice. With a border of 10 by 40, 800x600 becomes 810x640, and scaling follows because
        // these are all logical pixels.
        if (w.frame_border && !gtk_widget_get_mapped(GTK_WIDGET(w.window)) && gdk &&
            outer->width == gdk_window_get_width(gdk) && outer->height == gdk_window_get_height(gdk)) {
            outer->width += w.frame_border->x;
            outer->height += w.frame_border->y;
        }
        return scaled_size(outer->width, outer->height, w.scale());
    });
}

std::optional<double> WindowTable::scale_factor(std::string_view label) {
    return with_window(label, [](Window& w) -> std::optional<double> { return static_cast<double>(w.scale()); });
}

// Gives a plain number for arithmetic: 1 stands in when the lookup yields nothing.
int WindowTable::scale_of(std::string_view label) const {
    return with_window(label, [](Window& w) -> std::optional<int> { return w.scale(); }).value_or(1);
}

// The origin is that of the GDK window itself, without the frame, in root coordinates. Unlike
// outer_position, this ignores a pending move and reports what GDK currently knows.
std::optional<Position> WindowTable::inner_position(std::string_view label) const {
    return with_window(label, [](Window& w) -> std::optional<Position> {
        GdkWindow* gdk = w.gdk_window();
        if (!gdk) return std::nullopt;
        int x = 0;
        int y = 0;
        gdk_window_get_origin(gdk, &x, &y);
        return scaled(x, y, w.scale());
    });
}

std::optional<Size> WindowTable::inner_size(std::string_view label) const {
    return with_window(label, [](Window& w) -> std::optional<Size> {
        int width = 0;
        int height = 0;
        GdkWindow* gdk = w.gdk_window();
        // GDK's size is used only while the window is mapped. Otherwise GTK's own record of the
        // size answers, which also works before a GDK window exists.
        if (gdk && gtk_widget_get_mapped(GTK_WIDGET(w.window))) {
            width = gdk_window_get_width(gdk);
            height = gdk_window_get_height(gdk);
        } else {
            gtk_window_get_size(w.window, &width, &height);
        }
        return scaled_size(width, height, w.scale());
    });
}

// The allocation is relative to the containing GDK window, not the screen, so these bounds cannot
// be compared with monitor positions directly.
std::optional<Bounds> WindowTable::view_bounds(std::string_view label) const {
    return with_window(label, [](Window& w) -> std::optional<Bounds> {
        if (!w.view) return std::nullopt;  // a window shown early, before its view
        GtkAllocation allocation{};
        gtk_widget_get_allocation(GTK_WIDGET(w.view), &allocation);
        const int scale = w.scale();
        return Bounds{scaled(allocation.x, allocation.y, scale), scaled_size(allocation.width, allocation.height, scale)};
    });
}

// The two levels mean different things: an empty outer value says the window could not be
// examined, an empty inner one says it was examined but GDK named no monitor for it.
std::optional<std::optional<MonitorDetails>> WindowTable::monitor_details(std::string_view label) const {
    return with_window(label, [](Window& w) -> std::optional<std::optional<MonitorDetails>> {
        GdkWindow* gdk = w.gdk_window();
        if (!gdk) return std::nullopt;
        GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
        // The inner type is spelled out because a bare std::nullopt here would empty the outer
        // value instead.
        if (!monitor) return std::optional<MonitorDetails>{};
        return std::optional<MonitorDetails>{details_of(monitor)};
    });
}

// Keeps both levels of monitor_details apart while reducing the details to the plain monitor.
MonitorLookup WindowTable::current_monitor(std::string_view label) {
    const auto found = monitor_details(label);
    if (!found) return std::nullopt;
    if (!*found) return std::optional<Monitor>{};
    return std::optional<Monitor>{(*found)->monitor};
}

std::optional<MonitorDetails> WindowTable::primary_monitor() const {
    return run_on_main([]() -> std::optional<MonitorDetails> {
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display());
        // GDK may know no primary monitor, as on Wayland; the first in its list then stands in,
        // and the result is empty only when there is none at all.
        if (!monitor && gdk_display_get_n_monitors(display()) > 0) monitor = gdk_display_get_monitor(display(), 0);
        if (!monitor) return std::nullopt;
        return details_of(monitor);
    });
}

std::vector<MonitorDetails> WindowTable::monitors() const {
    return run_on_main([] {
        std::vector<MonitorDetails> list;
        for (int i = 0; i < gdk_display_get_n_monitors(display()); ++i) {
            list.push_back(details_of(gdk_display_get_monitor(display(), i)));
        }
        return list;
    });
}

std::optional<MonitorDetails> WindowTable::monitor_at(Position point) const {
    for (MonitorDetails& details : monitors()) {
        const Monitor& m = details.monitor;
        // Widened to 64 bits so that adding an unsigned width to a negative left edge cannot wrap
        // around.
        const std::int64_t left = m.position.x;
        const std::int64_t top = m.position.y;
        // Left and top edges belong to the monitor, right and bottom do not, so neighbours never
        // share a point: with left 0 and width 1920, x = 1919 is inside and 1920 is next door.
        // Where monitors overlap, the first listed wins.
        if (point.x >= left && point.x < left + m.size.width && point.y >= top && point.y < top + m.size.height) {
            return std::move(details);
        }
    }
    return std::nullopt;
}

std::optional<Position> WindowTable::cursor_position() const {
    return run_on_main([]() -> std::optional<Position> {
        GdkSeat* seat = gdk_display_get_default_seat(display());
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer) return std::nullopt;
        int x = 0;
        int y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        // The pointer position is relative to the root window and tied to no window of ours, hence
        // the screen's factor.
        return scaled(x, y, screen_scale());
    });
}

}  // namespace ixel::gtk
