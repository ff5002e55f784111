// The monitors as the core sees them, and the window events that keep
// windows where a monitor shows them: a change of the monitors, the end of a
// window's move, and its frame becoming known.
#include <utility>

#include "ixel/monitor_layout.hpp"
#include "window/window_record.hpp"

namespace ixel::gtk {
namespace {

// A move has ended when the window has stood still this long with no
// pointer button down (a drag by the window manager holds one down).
constexpr guint kMoveSettleMs = 250;

bool pointer_button_down() {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return false;
    GdkModifierType mask{};
    gdk_device_get_state(pointer, gdk_get_default_root_window(), nullptr, &mask);
    constexpr auto kButtons = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK |
                              GDK_BUTTON5_MASK;
    return (mask & kButtons) != 0;
}

}  // namespace

GdkPoint primary_origin() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return {0, 0};
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return {0, 0};
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(monitor, &geometry);
    return {geometry.x, geometry.y};
}

std::vector<Monitor> WindowTable::monitor_layout() { return primary_first(primary_monitor(), monitors()); }

void WindowTable::watch_monitors() {
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen) return;
    // GDK sends this for monitors added and removed and for every change of
    // their geometry.
    monitors_handler_ = g_signal_connect(screen, "monitors-changed", G_CALLBACK(on_monitors_changed), this);
}

void WindowTable::unwatch_monitors() {
    monitors_idle_.cancel();
    GdkScreen* screen = gdk_screen_get_default();
    if (screen && monitors_handler_ != 0) g_signal_handler_disconnect(screen, monitors_handler_);
    monitors_handler_ = 0;
}

void WindowTable::on_monitors_changed(GdkScreen*, gpointer data) {
    auto* table = static_cast<WindowTable*>(data);
    if (table->monitors_idle_.held()) return;
    table->monitors_idle_.hold(g_idle_add(
        [](gpointer data) -> gboolean {
            auto* table = static_cast<WindowTable*>(data);
            table->monitors_idle_.ran();
            if (!table->on_window_event_) return G_SOURCE_REMOVE;
            for (const std::string& label : table->labels()) {
                table->on_window_event_(label, WindowEvent::monitors_changed);
            }
            return G_SOURCE_REMOVE;
        },
        table));
}

void WindowTable::Window::note_configure(const GdkEventConfigure& event) {
    // Only a mapped window has its frame around it.
    const auto outer = gtk_widget_get_mapped(GTK_WIDGET(window)) ? frame() : std::nullopt;
    if (outer && (outer->width > event.width || outer->height > event.height)) {
        const GdkPoint border{outer->width - event.width, outer->height - event.height};
        const bool changed = !frame_border || frame_border->x != border.x || frame_border->y != border.y;
        frame_border = border;
        if (changed && shell->on_window_event_) shell->on_window_event_(label, WindowEvent::framed);
    }
    const GdkPoint origin{event.x, event.y};
    if (last_origin && last_origin->x == origin.x && last_origin->y == origin.y) return;
    last_origin = origin;
    move_end.hold(g_timeout_add(
        kMoveSettleMs,
        [](gpointer data) -> gboolean {
            auto* w = static_cast<Window*>(data);
            // The bubble is shown before the application's handler exists:
            // its first place is told once there is one to tell.
            if (pointer_button_down() || !w->shell->on_window_event_) return G_SOURCE_CONTINUE;
            w->move_end.ran();
            w->shell->on_window_event_(w->label, WindowEvent::moved);
            return G_SOURCE_REMOVE;
        },
        this));
}

}  // namespace ixel::gtk
