// Window queries and actions on any window named by label (default: the
// caller's). Geometry replies and position arguments are physical pixels
// (logical pixels times the scale factor); window.set_size takes logical
// pixels, as the pages size themselves in CSS pixels. The Shell answers what
// it knows; the rest the built-in platform reads.
#include <limits>
#include <type_traits>

#include "page_tables.hpp"

namespace ixel::builtins {
namespace {

constexpr std::int64_t kMinCoordinate = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxCoordinate = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMaxLogicalLength = 16384;

json position_json(Position position) { return {{"x", position.x}, {"y", position.y}}; }
json size_json(Size size) { return {{"width", size.width}, {"height", size.height}}; }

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

// Whichever of the Shell, the window geometry and the platform declares
// `member`.
template <typename>
struct MemberOf;
template <typename Class, typename Type>
struct MemberOf<Type Class::*> {
    using type = Class;
};

template <auto member>
auto& holder(BuiltinState& state) {
    using Class = typename MemberOf<decltype(member)>::type;
    if constexpr (std::is_same_v<Class, Shell>) {
        return state.context.shell;
    } else if constexpr (std::is_same_v<Class, WindowGeometry>) {
        return state.context.platform.geometry();
    } else {
        return state.context.platform;
    }
}

Result<std::reference_wrapper<const WindowSettings>> settings_of(BuiltinState& state, const Call& call,
                                                                 std::string_view label) {
    const WindowSettings* settings = find_window_settings(state.context.settings, label);
    if (!settings) return args::failed(call.args, "window not found: " + std::string(label));
    return std::cref(*settings);
}

// An operation on the target window: `answer` gets the window and its label.
template <auto answer>
CallReply on_target(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const Target t, target_window(state, call));
    return answer(state, call, t);
}

Error unreadable(const Call& call, const char* what, const std::string& label) {
    return args::failed(call.args, std::string("cannot read the ") + what + " of " + label);
}

// --- queries that only read one window ---

const char* noun(Position) { return "position"; }
const char* noun(Size) { return "size"; }
json geometry_json(Position position) { return position_json(position); }
json geometry_json(Size size) { return size_json(size); }

// A position or size of the target window as the shell reads it.
template <auto read>
CallReply read_geometry(BuiltinState& state, const Call& call, const Target& t) {
    const auto value = (holder<read>(state).*read)(t.label);
    using Value = typename std::remove_cvref_t<decltype(value)>::value_type;
    if (!value) return unreadable(call, noun(Value{}), t.label);
    return reply(geometry_json(*value));
}

CallReply is_always_on_top(BuiltinState& state, const Call& call, const Target& t) {
    // The window manager reports the state once the window is mapped; before
    // that the setting says what was asked for.
    if (t.facts.always_on_top) return reply(*t.facts.always_on_top);
    IXEL_TRY_ASSIGN(const WindowSettings& settings, settings_of(state, call, t.label));
    return reply(settings.always_on_top);
}

CallReply current_monitor(BuiltinState& state, const Call&, const Target& t) {
    return reply(monitor_json(state.context.platform.geometry().monitor_details(t.label).value_or(std::nullopt)));
}

// --- queries about the screen rather than one window ---

CallReply primary_monitor(BuiltinState& state, const Call&) {
    return reply(monitor_json(state.context.platform.geometry().primary_monitor()));
}

CallReply available_monitors(BuiltinState& state, const Call&) {
    json list = json::array();
    for (const MonitorDetails& monitor : state.context.platform.geometry().monitors()) list.push_back(monitor_json(monitor));
    return reply(std::move(list));
}

// The `x` and `y` arguments.
Result<Position> point_arg(const Call& call) {
    IXEL_TRY_ASSIGN(const std::int64_t x, args::integer(call.args, "x", kMinCoordinate, kMaxCoordinate));
    IXEL_TRY_ASSIGN(const std::int64_t y, args::integer(call.args, "y", kMinCoordinate, kMaxCoordinate));
    return Position{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

CallReply monitor_from_point(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const Position point, point_arg(call));
    return reply(monitor_json(state.context.platform.geometry().monitor_at(point)));
}

CallReply cursor_position(BuiltinState& state, const Call& call) {
    auto position = state.context.platform.geometry().cursor_position();
    if (!position) return args::failed(call.args, "there is no pointer");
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
    state.context.platform.run_later([weak = state.self, label = std::move(label)] {
        // Like the window manager's close button: the program's window event
        // handler may cancel it (the panel only hides).
        if (auto owner = weak.lock()) owner->context.platform.close(label);
    });
}

// --- actions ---

CallReply close_window(BuiltinState& state, const Call&, const Target& t) {
    close_later(state, t.label);
    return reply();
}

CallReply set_focus(BuiltinState& state, const Call& call, const Target& t) {
    if (!state.context.shell.focus(t.label)) return args::failed(call.args, "cannot focus " + t.label + ": it is not shown");
    return reply();
}

CallReply set_position(BuiltinState& state, const Call& call, const Target& t) {
    IXEL_TRY_ASSIGN(const Position position, point_arg(call));
    state.context.shell.move(t.label, position);
    return reply();
}

CallReply set_size(BuiltinState& state, const Call& call, const Target& t) {
    IXEL_TRY_ASSIGN(const std::int64_t width, args::rounded(call.args, "width", 1, kMaxLogicalLength));
    IXEL_TRY_ASSIGN(const std::int64_t height, args::rounded(call.args, "height", 1, kMaxLogicalLength));
    state.context.platform.geometry().set_inner_size(t.label, static_cast<int>(width), static_cast<int>(height));
    return reply();
}

CallReply start_dragging(BuiltinState& state, const Call& call, const Target& t) {
    if (!state.context.platform.geometry().begin_move_drag(t.label)) {
        return args::failed(call.args, "no pointer button is down on " + t.label);
    }
    return reply();
}

CallReply toggle_maximize(BuiltinState& state, const Call& call, const Target& t) {
    // As a double-click on a title bar: nothing for a window that cannot be
    // maximized.
    IXEL_TRY_ASSIGN(const WindowSettings& settings, settings_of(state, call, t.label));
    if (!settings.maximizable || !settings.resizable) return reply(false);
    const bool maximized = state.context.shell.is_maximized(t.label).value_or(false);
    state.context.platform.set_maximized(t.label, !maximized);
    return reply(true);
}

// Short names for the one-line handlers below.
using State = BuiltinState;
using CallRef = const Call&;

// A window setting of the target window.
template <bool WindowSettings::*flag>
CallReply window_setting(BuiltinState& state, const Call& call, const Target& t) {
    IXEL_TRY_ASSIGN(const WindowSettings& settings, settings_of(state, call, t.label));
    return reply(settings.*flag);
}

// A yes-or-no fact that the shell reads, no when it cannot.
template <auto fact>
CallReply shell_fact(BuiltinState& state, const Call&, const Target& t) {
    return reply((holder<fact>(state).*fact)(t.label).value_or(false));
}

constexpr OperationEntry kOperations[] = {
    {"window.list", [](State& state, CallRef) { return reply(state.context.platform.geometry().labels()); }},
    {"window.scale_factor",
     on_target<[](State& state, CallRef, const Target& t) { return reply(state.context.platform.geometry().scale_of(t.label)); }>},
    {"window.inner_position", on_target<read_geometry<&WindowGeometry::inner_position>>},
    {"window.outer_position", on_target<read_geometry<&Shell::outer_position>>},
    {"window.inner_size", on_target<read_geometry<&WindowGeometry::inner_size>>},
    {"window.outer_size", on_target<read_geometry<&Shell::outer_size>>},
    {"window.title", on_target<[](State&, CallRef, const Target& t) { return reply(t.facts.title); }>},
    {"window.theme",
     on_target<[](State& state, CallRef, const Target&) { return reply(state.context.platform.theme()); }>},
    {"window.is_fullscreen",
     on_target<[](State&, CallRef, const Target& t) { return reply(t.facts.fullscreen); }>},
    {"window.is_minimized", on_target<shell_fact<&Shell::is_minimized>>},
    {"window.is_maximized", on_target<shell_fact<&Shell::is_maximized>>},
    {"window.is_focused", on_target<[](State&, CallRef, const Target& t) { return reply(t.facts.focused); }>},
    {"window.is_decorated",
     on_target<[](State&, CallRef, const Target& t) { return reply(t.facts.decorated); }>},
    {"window.is_resizable", on_target<window_setting<&WindowSettings::resizable>>},
    {"window.is_maximizable", on_target<window_setting<&WindowSettings::maximizable>>},
    {"window.is_minimizable", on_target<shell_fact<&WindowGeometry::minimizable>>},
    {"window.is_closable",
     on_target<[](State&, CallRef, const Target& t) { return reply(t.facts.closable); }>},
    {"window.is_visible", on_target<shell_fact<&Shell::is_visible>>},
    {"window.is_enabled",
     on_target<[](State&, CallRef, const Target& t) { return reply(t.facts.enabled); }>},
    {"window.is_always_on_top", on_target<is_always_on_top>},
    {"window.current_monitor", on_target<current_monitor>},
    {"window.primary_monitor", primary_monitor},
    {"window.monitor_from_point", monitor_from_point},
    {"window.available_monitors", available_monitors},
    {"window.cursor_position", cursor_position},
    {"window.activity_name", not_on_this_platform},
    {"window.scene_identifier", not_on_this_platform},

    {"window.show",
     on_target<[](State& state, CallRef, const Target& t) {
         state.context.shell.show(t.label);
         return reply();
     }>},
    {"window.hide",
     on_target<[](State& state, CallRef, const Target& t) {
         state.context.shell.hide(t.label);
         return reply();
     }>},
    {"window.close", on_target<close_window>},
    {"window.set_focus", on_target<set_focus>},
    {"window.set_position", on_target<set_position>},
    {"window.set_size", on_target<set_size>},
    {"window.start_dragging", on_target<start_dragging>},
    {"window.toggle_maximize", on_target<toggle_maximize>},
};

}  // namespace

Result<Target> target_window(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(std::string label, args::label(call.args, call.caller));
    auto facts = state.context.platform.window_facts(label);
    if (!facts) return args::failed(call.args, "window not found: " + label);
    return Target{std::move(label), std::move(*facts)};
}

OperationTable window_operations() { return kOperations; }

}  // namespace ixel::builtins
