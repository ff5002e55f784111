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

// The 32-bit range lets set_position narrow a checked coordinate to std::int32_t without losing
// anything.
constexpr std::int64_t kMinCoordinate = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxCoordinate = std::numeric_limits<std::int32_t>::max();
// Bounds set_size before any scaling: at scale 2, a side of 16384 logical pixels is 32768 physical
// ones.
constexpr std::int64_t kMaxLogicalLength = 16384;

json position_json(std::int64_t x, std::int64_t y) { return {{"x", x}, {"y", y}}; }
json size_json(std::int64_t width, std::int64_t height) { return {{"width", width}, {"height", height}}; }

// A null monitor becomes JSON null, so callers can pass on whatever GDK returned. GDK's rectangles
// are logical, so each value is multiplied by this monitor's own scale: 1920x1080 at scale 2 is
// reported as 3840x2160. The values are widened to 64 bits before the multiplication, which
// therefore cannot overflow an int.
json monitor_json(GdkMonitor* monitor) {
    if (!monitor) return nullptr;
    GdkRectangle geometry{};
    GdkRectangle work_area{};
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    // GDK returns null for a model or manufacturer it does not know; the reply then carries an
    // empty string, so both fields keep one type.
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
    // Without a screen or root window the factor is 1, so cursor_position can multiply without a
    // check.
    GdkScreen* screen = gdk_screen_get_default();
    GdkWindow* root = screen ? gdk_screen_get_root_window(screen) : nullptr;
    return root ? std::max(1, gdk_window_get_scale_factor(root)) : 1;
}

// A window that is not realized has no GdkWindow yet and yields no flags, so has_state answers
// false for it instead of failing.
GdkWindowState window_state(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState{};
}

// Gives a reference to the entry that was found, not a copy, and throws when the label has none.
// These are the program's settings for the window, not state read back from GTK.
const WindowSettings& settings_of(BuiltinState& state, std::string_view label) {
    const WindowSettings* settings = find_window_settings(state.context.settings, label);
    if (!settings) throw args::CallFailed("window not found: " + std::string(label));
    return *settings;
}

// The window a call acts on, named by its `label` argument.
struct Target {
    GtkWindow* window = nullptr;
    std::string label;
};

// target_window throws for an unknown label, so a returned Target has a non-null window and
// handlers use it unchecked.
Target target(BuiltinState& state, const Call& call) {
    Target t;
    t.window = target_window(state, call, &t.label);
    return t;
}

// Builds the exception but leaves the throw to the caller, which keeps the exit visible in the
// handler.
args::CallFailed unreadable(const char* what, const std::string& label) {
    return args::CallFailed(std::string("cannot read the ") + what + " of " + label);
}

bool has_state(BuiltinState& state, const Call& call, GdkWindowState flag) {
    return (window_state(target(state, call).window) & flag) != 0;
}

// --- queries that only read one window ---

BridgeReply inner_position(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(t.window));
    // Before the window is realized there is no origin to read. The call fails here, because a
    // reply of 0, 0 would look like a real position.
    if (!gdk_window) throw unreadable("position", t.label);
    const int scale = window_scale(t.window);
    int x = 0;
    int y = 0;
    // The origin is in root coordinates and logical pixels: 100, 50 at scale 2 is answered as 200,
    // 100.
    gdk_window_get_origin(gdk_window, &x, &y);
    return reply(position_json(std::int64_t{x} * scale, std::int64_t{y} * scale));
}

// The shell's numbers go out as they are, without the scale factor that inner_position applies;
// multiplying here as well would count it twice. An empty optional becomes an error.
BridgeReply outer_position(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    auto position = state.context.shell.outer_position(t.label);
    if (!position) throw unreadable("position", t.label);
    return reply(position_json(position->x, position->y));
}

BridgeReply inner_size(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    GtkWidget* widget = GTK_WIDGET(t.window);
    const int scale = window_scale(t.window);
    int width = 0;
    int height = 0;
    // The GdkWindow's size counts once the window is mapped. Until then GTK is asked, which
    // answers with the size it would request when the window is first shown.
    if (GdkWindow* gdk_window = gtk_widget_get_window(widget); gdk_window && gtk_widget_get_mapped(widget)) {
        width = gdk_window_get_width(gdk_window);
        height = gdk_window_get_height(gdk_window);
    } else {
        gtk_window_get_size(t.window, &width, &height);
    }
    return reply(size_json(std::int64_t{width} * scale, std::int64_t{height} * scale));
}

BridgeReply outer_size(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    auto size = state.context.shell.outer_size(t.label);
    if (!size) throw unreadable("size", t.label);
    return reply(size_json(size->width, size->height));
}

// GTK returns null for a window without a title; the page gets an empty string instead.
BridgeReply title(BuiltinState& state, const Call& call) {
    const char* title = gtk_window_get_title(target(state, call).window);
    return reply(std::string(title ? title : ""));
}

BridgeReply is_always_on_top(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    // The window manager reports the state once the window is mapped; before
    // that GDK keeps what was asked for.
    if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(t.window))) {
        return reply((gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ABOVE) != 0);
    }
    // With no GdkWindow there is no state to read, so the configured value is the answer.
    return reply(settings_of(state, t.label).always_on_top);
}

BridgeReply current_monitor(BuiltinState& state, const Call& call) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(target(state, call).window));
    // A window that is not realized is on no monitor yet: the reply is empty, not an error.
    if (!gdk_window) return reply();
    return reply(monitor_json(gdk_display_get_monitor_at_window(display(), gdk_window)));
}

// --- queries about the screen rather than one window ---

BridgeReply primary_monitor(BuiltinState&, const Call&) {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display());
    // GDK may name no primary monitor; the first one in its list then stands in. With no monitors
    // at all the pointer stays null and the reply is JSON null.
    if (!monitor && gdk_display_get_n_monitors(display()) > 0) monitor = gdk_display_get_monitor(display(), 0);
    return reply(monitor_json(monitor));
}

BridgeReply available_monitors(BuiltinState&, const Call&) {
    json list = json::array();
    for (int i = 0; i < gdk_display_get_n_monitors(display()); ++i) {
        list.push_back(monitor_json(gdk_display_get_monitor(display(), i)));
    }
    return reply(std::move(list));
}

// Takes a point in physical pixels and looks for it in each monitor's rectangle, scaled the same
// way as in monitor_json. Where monitors overlap, as when mirrored, the one with the lowest index
// wins.
BridgeReply monitor_from_point(BuiltinState&, const Call& call) {
    const std::int64_t x = args::integer(call.args, "x", kMinCoordinate, kMaxCoordinate);
    const std::int64_t y = args::integer(call.args, "y", kMinCoordinate, kMaxCoordinate);
    for (int i = 0; i < gdk_display_get_n_monitors(display()); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display(), i);
        GdkRectangle g{};
        gdk_monitor_get_geometry(monitor, &g);
        const std::int64_t s = std::max(1, gdk_monitor_get_scale_factor(monitor));
        // Left and top edges belong to the monitor, right and bottom edges do not. A monitor at x
        // 0, 1920 wide at scale 2, covers 0 to 3839; x = 3840 falls to a neighbour starting at
        // logical 1920. The 64-bit operands keep the sums and products from overflowing.
        if (x >= g.x * s && x < (std::int64_t{g.x} + g.width) * s && y >= g.y * s &&
            y < (std::int64_t{g.y} + g.height) * s) {
            return reply(monitor_json(monitor));
        }
    }
    // A point outside every monitor is a normal case and gets an empty reply.
    return reply();
}

BridgeReply cursor_position(BuiltinState&, const Call&) {
    GdkSeat* seat = gdk_display_get_default_seat(display());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) throw args::CallFailed("there is no pointer");
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // The pointer is read relative to the screen, with no window involved, so the screen's scale
    // applies and not a window's.
    const int scale = screen_scale();
    return reply(position_json(std::int64_t{x} * scale, std::int64_t{y} * scale));
}

// Those belong to other platforms' application models: a normal answer that
// says so, so pages can branch without catching.
BridgeReply not_on_this_platform(BuiltinState&, const Call&) {
    return reply(json{{"available", false}, {"value", nullptr}, {"reason", "not available on this platform"}});
}

// Closes the window once the current call has been answered: a page that
// closes its own window must still get its reply.
void close_later(BuiltinState& state, std::string label) {
    // Holds a label and a weak reference, not a GtkWindow pointer: the window or the whole state
    // may be gone by the time the idle callback runs, and both are looked up again there.
    struct Pending {
        std::weak_ptr<BuiltinState> state;
        std::string label;
    };
    // The idle source runs from the main loop, after the handler that queued it has returned.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto* pending = static_cast<Pending*>(data);
            if (auto state = pending->state.lock()) {
                // Like the window manager's close button: the program's window
                // event handler may cancel it (the panel only hides).
                if (GtkWindow* window = state->context.shell.window(pending->label)) gtk_window_close(window);
            }
            // Runs once. Removing the source calls the destroy function below, which frees Pending
            // whether or not a window was found.
            return G_SOURCE_REMOVE;
        },
        new Pending{state.self, std::move(label)}, [](gpointer data) { delete static_cast<Pending*>(data); });
}

// --- actions ---

BridgeReply close_window(BuiltinState& state, const Call& call) {
    // Resolving the target now makes an unknown label fail this call; in the idle callback a
    // missing window is passed over silently.
    close_later(state, target(state, call).label);
    return reply();
}

BridgeReply set_focus(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    if (!state.context.shell.focus(t.label)) throw args::CallFailed("cannot focus " + t.label + ": it is not shown");
    return reply();
}

BridgeReply set_position(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    // The range check comes before the cast, so an oversized coordinate is rejected and not
    // wrapped. The value is passed on in physical pixels, with no division by the scale here.
    const auto x = static_cast<std::int32_t>(args::integer(call.args, "x", kMinCoordinate, kMaxCoordinate));
    const auto y = static_cast<std::int32_t>(args::integer(call.args, "y", kMinCoordinate, kMaxCoordinate));
    state.context.shell.move(t.label, Position{x, y});
    return reply();
}

BridgeReply set_size(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    // Logical pixels, unlike the size queries: a width of 800 set at scale 2 reads back from
    // window.inner_size as 1600, provided the window takes that size. Zero is refused.
    const auto width = static_cast<int>(args::rounded(call.args, "width", 1, kMaxLogicalLength));
    const auto height = static_cast<int>(args::rounded(call.args, "height", 1, kMaxLogicalLength));
    state.context.shell.set_inner_size(t.label, width, height);
    return reply();
}

BridgeReply start_dragging(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    // A move drag continues a button press, so a page has to call this while the button is still
    // held; otherwise the call fails.
    if (!state.context.shell.begin_move_drag(t.label))
        throw args::CallFailed("no pointer button is down on " + t.label);
    return reply();
}

BridgeReply toggle_maximize(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    // As a double-click on a title bar: nothing for a window that cannot be
    // maximized.
    const WindowSettings& settings = settings_of(state, t.label);
    // False tells the page that nothing was attempted. True means the change was requested: the
    // window manager carries it out later, so window.is_maximized may still give the old answer
    // right after.
    if (!settings.maximizable || !settings.resizable) return reply(false);
    if (gtk_window_is_maximized(t.window)) {
        gtk_window_unmaximize(t.window);
    } else {
        gtk_window_maximize(t.window);
    }
    return reply(true);
}

// Short names for the one-line handlers below.
using State = BuiltinState;
using CallRef = const Call&;

// Maps each operation name to its handler. The lambdas capture nothing, so they convert to plain
// function pointers and the table can be constexpr; whatever a handler needs must come in through
// its two parameters.
constexpr OperationEntry kOperations[] = {
    {"window.list", [](State& state, CallRef) { return reply(state.context.shell.labels()); }},
    {"window.scale_factor", [](State& state, CallRef call) { return reply(window_scale(target(state, call).window)); }},
    {"window.inner_position", inner_position},
    {"window.outer_position", outer_position},
    {"window.inner_size", inner_size},
    {"window.outer_size", outer_size},
    {"window.title", title},
    {"window.theme",
     [](State& state, CallRef call) {
         // The theme does not depend on the window. The target is resolved only so that an unknown
         // label fails here as it does in the other window queries.
         target(state, call);
         return reply(current_theme());
     }},
    {"window.is_fullscreen",
     [](State& state, CallRef call) { return reply(has_state(state, call, GDK_WINDOW_STATE_FULLSCREEN)); }},
    {"window.is_minimized",
     [](State& state, CallRef call) { return reply(has_state(state, call, GDK_WINDOW_STATE_ICONIFIED)); }},
    {"window.is_maximized",
     [](State& state, CallRef call) { return reply(gtk_window_is_maximized(target(state, call).window) != FALSE); }},
    // GDK's FOCUSED state is set on every window under some window managers;
    // the toplevel focus follows the real focus events.
    {"window.is_focused",
     [](State& state, CallRef call) {
         return reply(gtk_window_has_toplevel_focus(target(state, call).window) != FALSE);
     }},
    {"window.is_decorated",
     [](State& state, CallRef call) { return reply(gtk_window_get_decorated(target(state, call).window) != FALSE); }},
    {"window.is_resizable",
     [](State& state, CallRef call) { return reply(settings_of(state, target(state, call).label).resizable); }},
    {"window.is_maximizable",
     [](State& state, CallRef call) { return reply(settings_of(state, target(state, call).label).maximizable); }},
    {"window.is_minimizable",
     [](State& state, CallRef call) {
         // An empty optional from the shell counts as not minimizable.
         return reply(state.context.shell.minimizable(target(state, call).label).value_or(false));
     }},
    {"window.is_closable",
     [](State& state, CallRef call) { return reply(gtk_window_get_deletable(target(state, call).window) != FALSE); }},
    {"window.is_visible",
     [](State& state, CallRef call) {
         // This is GTK's own shown flag, which hiding clears and minimizing does not: a minimized
         // window still answers true.
         return reply(gtk_widget_get_visible(GTK_WIDGET(target(state, call).window)) != FALSE);
     }},
    {"window.is_enabled",
     [](State& state, CallRef call) {
         return reply(gtk_widget_is_sensitive(GTK_WIDGET(target(state, call).window)) != FALSE);
     }},
    {"window.is_always_on_top", is_always_on_top},
    {"window.current_monitor", current_monitor},
    {"window.primary_monitor", primary_monitor},
    {"window.monitor_from_point", monitor_from_point},
    {"window.available_monitors", available_monitors},
    {"window.cursor_position", cursor_position},
    {"window.activity_name", not_on_this_platform},
    {"window.scene_identifier", not_on_this_platform},

    {"window.show",
     [](State& state, CallRef call) {
         state.context.shell.show(target(state, call).label);
         return reply();
     }},
    {"window.hide",
     [](State& state, CallRef call) {
         state.context.shell.hide(target(state, call).label);
         return reply();
     }},
    {"window.close", close_window},
    {"window.set_focus", set_focus},
    {"window.set_position", set_position},
    {"window.set_size", set_size},
    {"window.start_dragging", start_dragging},
    {"window.toggle_maximize", toggle_maximize},
};

}  // namespace

// Accepts null and never returns less than 1, so callers can multiply by the result without
// checking it.
int window_scale(GtkWindow* window) {
    const int scale = window ? gtk_widget_get_scale_factor(GTK_WIDGET(window)) : 1;
    return scale > 0 ? scale : 1;
}

// The calling window's label is the default when the arguments name none. The label is moved out
// last, after the error text has used it, so label_out stays untouched when the call throws.
GtkWindow* target_window(BuiltinState& state, const Call& call, std::string* label_out) {
    std::string label = args::label(call.args, call.caller);
    GtkWindow* window = state.context.shell.window(label);
    if (!window) throw args::CallFailed("window not found: " + label);
    if (label_out) *label_out = std::move(label);
    return window;
}

OperationTable window_operations() { return kOperations; }

}  // namespace ixel::gtk
