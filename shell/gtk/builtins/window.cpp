// Window queries and actions on any window named by label (default: the
// caller's). Geometry replies and position arguments are physical pixels
// (GDK's logical pixels times the scale factor); window.set_size takes
// logical pixels, as the pages size themselves in CSS pixels.
#include <gdk/gdkx.h>

#include <cmath>
#include <limits>

#include "builtins/shared.hpp"
#include "window/gtk_shell.hpp"

namespace ixel::gtk {
namespace {

// Answers the window operations that pages call. The table at the end ties operation names to
// handlers, and window_operations hands it out. A handler for one window first resolves it through
// target_window, so an unknown label ends the call before anything changes. Live state comes from
// the shell object or from GTK and GDK, while a few answers come from the configured window
// settings instead. Results go back as JSON through reply, and failures leave as thrown CallFailed
// errors.
constexpr std::int64_t kMinCoordinate = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxCoordinate = std::numeric_limits<std::int32_t>::max();
// Upper bound for each side in set_size, in logical pixels; at a scale of 2 it stands for 32768
// physical pixels.
constexpr std::int64_t kMaxLogicalLength = 16384;

json position_json(Position position) { return {{"x", position.x}, {"y", position.y}}; }
json size_json(Size size) { return {{"width", size.width}, {"height", size.height}}; }

// An empty optional becomes JSON null instead of an error, so a page has to test for null before
// it reads any field.
json monitor_json(const std::optional<MonitorDetails>& details) {
    if (!details) return nullptr;
    const Monitor& monitor = details->monitor;
    return {
        {"name", monitor.name},
        {"manufacturer", details->manufacturer},
        {"position", position_json(monitor.position)},
        {"size", size_json(monitor.size)},
        {"work_area", {{"position", position_json(details->work_position)}, {"size", size_json(details->work_size)}}},
        {"scale_factor", static_cast<int>(monitor.scale_factor)},
    };
}

// A window that is not realized has no GdkWindow yet. It then counts as having no state flags, so
// has_state answers false instead of failing.
GdkWindowState window_state(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState{};
}

// These are the configured values, not the live state of the window. A label without settings
// throws even if a window of that name exists. The reference points at the stored settings, so use
// it within the call and do not keep it.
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

// The window in the result is never null, because target_window throws when the label names no
// window.
Target target(BuiltinState& state, const Call& call) {
    Target t;
    t.window = target_window(state, call, &t.label);
    return t;
}

// Builds the error but does not throw it; the caller writes the throw, which keeps the end of the
// control path visible there.
args::CallFailed unreadable(const char* what, const std::string& label) {
    return args::CallFailed(std::string("cannot read the ") + what + " of " + label);
}

bool has_state(BuiltinState& state, const Call& call, GdkWindowState flag) {
    return (window_state(target(state, call).window) & flag) != 0;
}

// --- queries that only read one window ---

const char* noun(Position) { return "position"; }
// The overloads are picked by the type of the value read. Another kind of geometry needs its own
// noun and geometry_json overloads before read_geometry can be used with it.
const char* noun(Size) { return "size"; }
json geometry_json(Position position) { return position_json(position); }
json geometry_json(Size size) { return size_json(size); }

// A position or size of the target window as the shell reads it.
template <auto read>
CallReply read_geometry(BuiltinState& state, const Call& call) {
    // The shell method is a template argument, not a parameter, so each use in the table is a
    // plain function with the handler signature.
    const Target t = target(state, call);
    const auto value = (state.context.shell.*read)(t.label);
    using Value = typename std::remove_cvref_t<decltype(value)>::value_type;
    // The default-made Value only selects the noun overload; its contents are not used.
    if (!value) throw unreadable(noun(Value{}), t.label);
    return reply(geometry_json(*value));
}

CallReply title(BuiltinState& state, const Call& call) {
    // GTK returns null for a window without a title, and building a std::string from null is
    // undefined, so null becomes an empty string.
    const char* title = gtk_window_get_title(target(state, call).window);
    return reply(std::string(title ? title : ""));
}

CallReply is_always_on_top(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    // The window manager reports the state once the window is mapped; before
    // that GDK keeps what was asked for.
    if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(t.window))) {
        return reply((gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ABOVE) != 0);
    }
    // Without a GdkWindow there are no flags to read, so the configured value answers. This path
    // throws if the label has no settings.
    return reply(settings_of(state, t.label).always_on_top);
}

CallReply current_monitor(BuiltinState& state, const Call& call) {
    // The shell's answer is an optional inside an optional. value_or folds the outer empty case
    // into the inner one, so both reach the page as null.
    return reply(monitor_json(state.context.shell.monitor_details(target(state, call).label).value_or(std::nullopt)));
}

// --- queries about the screen rather than one window ---

CallReply primary_monitor(BuiltinState& state, const Call&) {
    return reply(monitor_json(state.context.shell.primary_monitor()));
}

CallReply available_monitors(BuiltinState& state, const Call&) {
    // Starting from an explicit array makes an empty monitor list arrive as [] and not as null.
    json list = json::array();
    for (const MonitorDetails& monitor : state.context.shell.monitors()) list.push_back(monitor_json(monitor));
    return reply(std::move(list));
}

CallReply monitor_from_point(BuiltinState& state, const Call& call) {
    // The limits are those of a 32-bit integer, so the cast loses nothing. Negative values are
    // allowed, since a point may lie left of or above the origin.
    const auto x = static_cast<std::int32_t>(args::integer(call.args, "x", kMinCoordinate, kMaxCoordinate));
    const auto y = static_cast<std::int32_t>(args::integer(call.args, "y", kMinCoordinate, kMaxCoordinate));
    return reply(monitor_json(state.context.shell.monitor_at(Position{x, y})));
}

CallReply cursor_position(BuiltinState& state, const Call&) {
    auto position = state.context.shell.cursor_position();
    if (!position) throw args::CallFailed("there is no pointer");
    return reply(position_json(*position));
}

// Those belong to other platforms' application models: a normal answer that
// says so, so pages can branch without catching.
CallReply not_on_this_platform(BuiltinState&, const Call&) {
    return reply(json{{"available", false}, {"value", nullptr}, {"reason", "not available on this platform"}});
}

// Closes the window once the current call has been answered: a page that
// closes its own window must still get its reply.
void close_later(BuiltinState& state, std::string label) {
    struct Pending {
        // Held weakly, so a waiting close does not keep the state alive after the shell has
        // dropped it.
        std::weak_ptr<BuiltinState> state;
        // A label and not a GtkWindow pointer: the window may be destroyed before the idle
        // callback runs, and a pointer to it would dangle.
        std::string label;
    };
    // GLib calls the last function when the source goes away, whether or not the callback ran, so
    // Pending is freed once in either case.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto* pending = static_cast<Pending*>(data);
            if (auto state = pending->state.lock()) {
                // Like the window manager's close button: the program's window
                // event handler may cancel it (the panel only hides).
                if (GtkWindow* window = state->context.shell.window(pending->label)) gtk_window_close(window);
            }
            // Removes the source after one run; otherwise the close would be requested again on
            // every idle turn.
            return G_SOURCE_REMOVE;
        },
        new Pending{state.self, std::move(label)}, [](gpointer data) { delete static_cast<Pending*>(data); });
}

// --- actions ---

CallReply close_window(BuiltinState& state, const Call& call) {
    // The label is checked now, so an unknown window fails the call. A successful reply says only
    // that closing was scheduled, not that the window is gone.
    close_later(state, target(state, call).label);
    return reply();
}

CallReply set_focus(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    if (!state.context.shell.focus(t.label)) throw args::CallFailed("cannot focus " + t.label + ": it is not shown");
    return reply();
}

CallReply set_position(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    // The window is resolved before the coordinates are read, so a call with both an unknown label
    // and a bad number reports the label.
    const auto x = static_cast<std::int32_t>(args::integer(call.args, "x", kMinCoordinate, kMaxCoordinate));
    const auto y = static_cast<std::int32_t>(args::integer(call.args, "y", kMinCoordinate, kMaxCoordinate));
    // The reply carries no position, because a window manager may place the window somewhere else
    // than asked.
    state.context.shell.move(t.label, Position{x, y});
    return reply();
}

CallReply set_size(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    // Fractional lengths are accepted and rounded, as CSS pixels need not be whole. The lower
    // limit of 1 rules out an empty or negative side.
    const auto width = static_cast<int>(args::rounded(call.args, "width", 1, kMaxLogicalLength));
    const auto height = static_cast<int>(args::rounded(call.args, "height", 1, kMaxLogicalLength));
    state.context.shell.set_inner_size(t.label, width, height);
    return reply();
}

CallReply start_dragging(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    if (!state.context.shell.begin_move_drag(t.label))
        throw args::CallFailed("no pointer button is down on " + t.label);
    return reply();
}

CallReply toggle_maximize(BuiltinState& state, const Call& call) {
    const Target t = target(state, call);
    // As a double-click on a title bar: nothing for a window that cannot be
    // maximized.
    const WindowSettings& settings = settings_of(state, t.label);
    // Either setting alone is enough to refuse. The reply tells the two outcomes apart: false
    // means nothing was done, true means a change was requested.
    if (!settings.maximizable || !settings.resizable) return reply(false);
    // If the shell cannot tell, the window counts as not maximized and the call maximizes it.
    if (state.context.shell.is_maximized(t.label).value_or(false)) {
        gtk_window_unmaximize(t.window);
    } else {
        gtk_window_maximize(t.window);
    }
    // True does not mean "now maximized": it is also the answer after a restore. The window
    // manager applies the change later, so is_maximized may still give the old state right after
    // this reply.
    return reply(true);
}

// Short names for the one-line handlers below.
using State = BuiltinState;
using CallRef = const Call&;

// The names are what pages send, so renaming one breaks its callers. The lambdas capture nothing,
// which lets them stand as plain function pointers in a constexpr table.
constexpr OperationEntry kOperations[] = {
    {"window.list", [](State& state, CallRef) { return reply(state.context.shell.labels()); }},
    {"window.scale_factor", [](State& state, CallRef call) { return reply(state.context.shell.scale_of(target(state, call).label)); }},
    {"window.inner_position", read_geometry<&GtkShell::inner_position>},
    {"window.outer_position", read_geometry<&GtkShell::outer_position>},
    {"window.inner_size", read_geometry<&GtkShell::inner_size>},
    {"window.outer_size", read_geometry<&GtkShell::outer_size>},
    {"window.title", title},
    {"window.theme",
     [](State& state, CallRef call) {
         // The theme does not depend on the window. The target is resolved only so that a wrong
         // label fails here as it does in the other window queries.
         target(state, call);
         return reply(current_theme());
     }},
    {"window.is_fullscreen",
     [](State& state, CallRef call) { return reply(has_state(state, call, GDK_WINDOW_STATE_FULLSCREEN)); }},
    {"window.is_minimized",
     [](State& state, CallRef call) {
         // A state the shell cannot read is reported as false, not as an error.
         return reply(state.context.shell.is_minimized(target(state, call).label).value_or(false));
     }},
    {"window.is_maximized",
     [](State& state, CallRef call) {
         return reply(state.context.shell.is_maximized(target(state, call).label).value_or(false));
     }},
    // GDK's FOCUSED state is set on every window under some window managers;
    // the toplevel focus follows the real focus events.
    {"window.is_focused",
     [](State& state, CallRef call) {
         // GTK returns a gboolean, which is an int. The comparison makes it a bool, so the page
         // receives true or false and not 1 or 0.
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
         return reply(state.context.shell.minimizable(target(state, call).label).value_or(false));
     }},
    {"window.is_closable",
     [](State& state, CallRef call) { return reply(gtk_window_get_deletable(target(state, call).window) != FALSE); }},
    {"window.is_visible",
     [](State& state, CallRef call) {
         return reply(state.context.shell.is_visible(target(state, call).label).value_or(false));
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

// Uses the caller's own label when the call names none. `label_out` may be null, and it is written
// only after the window was found, so a throw leaves the caller's string as it was. The returned
// pointer is borrowed: do not unref it or keep it beyond the call.
GtkWindow* target_window(BuiltinState& state, const Call& call, std::string* label_out) {
    std::string label = args::label(call.args, call.caller);
    GtkWindow* window = state.context.shell.window(label);
    if (!window) throw args::CallFailed("window not found: " + label);
    if (label_out) *label_out = std::move(label);
    return window;
}

OperationTable window_operations() { return kOperations; }

}  // namespace ixel::gtk
