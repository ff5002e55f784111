// Window queries and actions on any window named by label (default: the
// caller's). Geometry replies and position arguments are physical pixels
// (GDK's logical pixels times the scale factor); window.set_size takes
// logical pixels, as the pages size themselves in CSS pixels.
#include <gdk/gdkx.h>

#include <cmath>
#include <limits>

#include "builtins_shared.hpp"
#include "gtk_shell.hpp"

namespace ixel::gtk {
namespace {

constexpr std::int64_t kMinCoordinate = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxCoordinate = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMaxLogicalLength = 16384;

json position_json(std::int64_t x, std::int64_t y) { return {{"x", x}, {"y", y}}; }
json size_json(std::int64_t width, std::int64_t height) { return {{"width", width}, {"height", height}}; }

json monitor_json(GdkMonitor* monitor) {
    if (!monitor) return nullptr;
    GdkRectangle geometry{};
    GdkRectangle work_area{};
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    const char* model = gdk_monitor_get_model(monitor);
    const char* maker = gdk_monitor_get_manufacturer(monitor);
    return {
        {"name", model ? model : ""},
        {"manufacturer", maker ? maker : ""},
        {"position", position_json(std::int64_t{geometry.x} * scale, std::int64_t{geometry.y} * scale)},
        {"size", size_json(std::int64_t{geometry.width} * scale, std::int64_t{geometry.height} * scale)},
        {"work_area",
         {{"position", position_json(std::int64_t{work_area.x} * scale, std::int64_t{work_area.y} * scale)},
          {"size", size_json(std::int64_t{work_area.width} * scale, std::int64_t{work_area.height} * scale)}}},
        {"scale_factor", scale},
    };
}

GdkDisplay* display() { return gdk_display_get_default(); }

// The scale of the screen as a whole (GTK 3 scales every monitor alike).
int screen_scale() {
    GdkScreen* screen = gdk_screen_get_default();
    GdkWindow* root = screen ? gdk_screen_get_root_window(screen) : nullptr;
    return root ? std::max(1, gdk_window_get_scale_factor(root)) : 1;
}

GdkWindowState window_state(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState{};
}

const WindowSettings& settings_of(BuiltinState& state, std::string_view label) {
    const WindowSettings* settings = find_window_settings(state.context.settings, label);
    if (!settings) throw args::CallFailed("window not found: " + std::string(label));
    return *settings;
}

// Queries that only read the window.
std::optional<json> query(BuiltinState& state, std::string_view op, GtkWindow* window, const std::string& label) {
    GtkShell& shell = state.context.shell;
    GtkWidget* widget = GTK_WIDGET(window);
    const int scale = window_scale(window);
    auto unreadable = [&](const char* what) {
        return args::CallFailed(std::string("cannot read the ") + what + " of " + label);
    };

    if (op == "window.scale_factor") return scale;
    if (op == "window.inner_position") {
        GdkWindow* gdk_window = gtk_widget_get_window(widget);
        if (!gdk_window) throw unreadable("position");
        int x = 0;
        int y = 0;
        gdk_window_get_origin(gdk_window, &x, &y);
        return position_json(std::int64_t{x} * scale, std::int64_t{y} * scale);
    }
    if (op == "window.outer_position") {
        auto position = shell.outer_position(label);
        if (!position) throw unreadable("position");
        return position_json(position->x, position->y);
    }
    if (op == "window.inner_size") {
        int width = 0;
        int height = 0;
        if (GdkWindow* gdk_window = gtk_widget_get_window(widget); gdk_window && gtk_widget_get_mapped(widget)) {
            width = gdk_window_get_width(gdk_window);
            height = gdk_window_get_height(gdk_window);
        } else {
            gtk_window_get_size(window, &width, &height);
        }
        return size_json(std::int64_t{width} * scale, std::int64_t{height} * scale);
    }
    if (op == "window.outer_size") {
        auto size = shell.outer_size(label);
        if (!size) throw unreadable("size");
        return size_json(size->width, size->height);
    }
    if (op == "window.title") {
        const char* title = gtk_window_get_title(window);
        return std::string(title ? title : "");
    }
    if (op == "window.theme") return current_theme();
    if (op == "window.is_fullscreen") return (window_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    if (op == "window.is_minimized") return (window_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    if (op == "window.is_maximized") return gtk_window_is_maximized(window) != FALSE;
    // GDK's FOCUSED state is set on every window under some window
    // managers; the toplevel focus follows the real focus events.
    if (op == "window.is_focused") return gtk_window_has_toplevel_focus(window) != FALSE;
    if (op == "window.is_decorated") return gtk_window_get_decorated(window) != FALSE;
    if (op == "window.is_resizable") return settings_of(state, label).resizable;
    if (op == "window.is_maximizable") return settings_of(state, label).maximizable;
    if (op == "window.is_minimizable") return shell.minimizable(label).value_or(false);
    if (op == "window.is_closable") return gtk_window_get_deletable(window) != FALSE;
    if (op == "window.is_visible") return gtk_widget_get_visible(widget) != FALSE;
    if (op == "window.is_enabled") return gtk_widget_is_sensitive(widget) != FALSE;
    if (op == "window.is_always_on_top") {
        // The window manager reports the state once the window is mapped;
        // before that GDK keeps what was asked for.
        if (GdkWindow* gdk_window = gtk_widget_get_window(widget)) {
            return (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ABOVE) != 0;
        }
        return settings_of(state, label).always_on_top;
    }
    if (op == "window.current_monitor") {
        GdkWindow* gdk_window = gtk_widget_get_window(widget);
        if (!gdk_window) return json(nullptr);
        return monitor_json(gdk_display_get_monitor_at_window(display(), gdk_window));
    }
    return std::nullopt;
}

// Queries about the screen rather than one window.
std::optional<json> screen_query(std::string_view op, const json& arguments) {
    if (op == "window.primary_monitor") {
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display());
        if (!monitor && gdk_display_get_n_monitors(display()) > 0) monitor = gdk_display_get_monitor(display(), 0);
        return monitor_json(monitor);
    }
    if (op == "window.available_monitors") {
        json list = json::array();
        for (int i = 0; i < gdk_display_get_n_monitors(display()); ++i) {
            list.push_back(monitor_json(gdk_display_get_monitor(display(), i)));
        }
        return list;
    }
    if (op == "window.monitor_from_point") {
        const std::int64_t x = args::integer(arguments, "x", kMinCoordinate, kMaxCoordinate);
        const std::int64_t y = args::integer(arguments, "y", kMinCoordinate, kMaxCoordinate);
        for (int i = 0; i < gdk_display_get_n_monitors(display()); ++i) {
            GdkMonitor* monitor = gdk_display_get_monitor(display(), i);
            GdkRectangle g{};
            gdk_monitor_get_geometry(monitor, &g);
            const std::int64_t s = std::max(1, gdk_monitor_get_scale_factor(monitor));
            if (x >= g.x * s && x < (std::int64_t{g.x} + g.width) * s && y >= g.y * s &&
                y < (std::int64_t{g.y} + g.height) * s) {
                return monitor_json(monitor);
            }
        }
        return json(nullptr);
    }
    if (op == "window.cursor_position") {
        GdkSeat* seat = gdk_display_get_default_seat(display());
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer) throw args::CallFailed("there is no pointer");
        int x = 0;
        int y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        const int scale = screen_scale();
        return position_json(std::int64_t{x} * scale, std::int64_t{y} * scale);
    }
    if (op == "window.activity_name" || op == "window.scene_identifier") {
        // Those belong to other platforms' application models: a normal
        // answer that says so, so pages can branch without catching.
        return json{{"available", false}, {"value", nullptr}, {"reason", "not available on this platform"}};
    }
    return std::nullopt;
}

// Closes the window once the current call has been answered: a page that
// closes its own window must still get its reply.
void close_later(BuiltinState& state, std::string label) {
    struct Pending {
        std::weak_ptr<BuiltinState> state;
        std::string label;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto* pending = static_cast<Pending*>(data);
            if (auto state = pending->state.lock()) {
                // Like the window manager's close button: the program's window
                // event handler may cancel it (the panel only hides).
                if (GtkWindow* window = state->context.shell.window(pending->label)) gtk_window_close(window);
            }
            return G_SOURCE_REMOVE;
        },
        new Pending{state.self, std::move(label)}, [](gpointer data) { delete static_cast<Pending*>(data); });
}

std::optional<BridgeReply> action(BuiltinState& state, std::string_view op, const Call& call, GtkWindow* window,
                                  const std::string& label) {
    GtkShell& shell = state.context.shell;
    if (op == "window.show") {
        shell.show(label);
        return reply();
    }
    if (op == "window.hide") {
        shell.hide(label);
        return reply();
    }
    if (op == "window.close") {
        close_later(state, label);
        return reply();
    }
    if (op == "window.set_focus") {
        if (!shell.focus(label)) throw args::CallFailed("cannot focus " + label + ": it is not shown");
        return reply();
    }
    if (op == "window.set_position") {
        const auto x = static_cast<std::int32_t>(args::integer(call.args, "x", kMinCoordinate, kMaxCoordinate));
        const auto y = static_cast<std::int32_t>(args::integer(call.args, "y", kMinCoordinate, kMaxCoordinate));
        shell.move(label, Position{x, y});
        return reply();
    }
    if (op == "window.set_size") {
        const auto width = static_cast<int>(args::rounded(call.args, "width", 1, kMaxLogicalLength));
        const auto height = static_cast<int>(args::rounded(call.args, "height", 1, kMaxLogicalLength));
        shell.set_inner_size(label, width, height);
        return reply();
    }
    if (op == "window.start_dragging") {
        if (!shell.begin_move_drag(label)) throw args::CallFailed("no pointer button is down on " + label);
        return reply();
    }
    if (op == "window.toggle_maximize") {
        // As a double-click on a title bar: nothing for a window that cannot
        // be maximized.
        const WindowSettings& settings = settings_of(state, label);
        if (!settings.maximizable || !settings.resizable) return reply(false);
        if (gtk_window_is_maximized(window)) {
            gtk_window_unmaximize(window);
        } else {
            gtk_window_maximize(window);
        }
        return reply(true);
    }
    return std::nullopt;
}

}  // namespace

int window_scale(GtkWindow* window) {
    const int scale = window ? gtk_widget_get_scale_factor(GTK_WIDGET(window)) : 1;
    return scale > 0 ? scale : 1;
}

GtkWindow* target_window(BuiltinState& state, const Call& call, std::string* label_out) {
    std::string label = args::label(call.args, call.caller);
    GtkWindow* window = state.context.shell.window(label);
    if (!window) throw args::CallFailed("window not found: " + label);
    if (label_out) *label_out = std::move(label);
    return window;
}

std::optional<BridgeReply> run_window_builtin(BuiltinState& state, const Call& call) {
    const std::string_view op = call.operation;
    if (!op.starts_with("window.")) return std::nullopt;
    if (op == "window.list") return reply(state.context.shell.labels());
    if (auto answer = screen_query(op, call.args)) return reply(std::move(*answer));

    static constexpr std::string_view kPerWindow[] = {
        "window.scale_factor",
        "window.inner_position",
        "window.outer_position",
        "window.inner_size",
        "window.outer_size",
        "window.title",
        "window.theme",
        "window.is_fullscreen",
        "window.is_minimized",
        "window.is_maximized",
        "window.is_focused",
        "window.is_decorated",
        "window.is_resizable",
        "window.is_maximizable",
        "window.is_minimizable",
        "window.is_closable",
        "window.is_visible",
        "window.is_enabled",
        "window.is_always_on_top",
        "window.current_monitor",
        "window.show",
        "window.hide",
        "window.close",
        "window.set_focus",
        "window.set_position",
        "window.set_size",
        "window.start_dragging",
        "window.toggle_maximize",
    };
    bool per_window = false;
    for (std::string_view known : kPerWindow) per_window = per_window || known == op;
    if (!per_window) return std::nullopt;
    std::string label;
    GtkWindow* window = target_window(state, call, &label);
    if (auto answer = query(state, op, window, label)) return reply(std::move(*answer));
    return action(state, op, call, window, label);
}

}  // namespace ixel::gtk
