// The web views, one per window and named by the window's label: list,
// bounds, and the engine's developer tools.
#include "page_tables.hpp"

namespace ixel::builtins {
namespace {

// The label of the window named by the `label` argument, when it has a view.
Result<std::string> target_view(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(Target target, target_window(state, call));
    if (!state.context.platform.has_web_view(target.label)) {
        return args::failed(call.args, "no web view in " + target.label);
    }
    return std::move(target.label);
}

CallReply list(BuiltinState& state, const Call&) {
    json list = json::array();
    for (const std::string& label : state.context.platform.geometry().labels()) {
        if (state.context.platform.has_web_view(label)) list.push_back(label);
    }
    return reply(std::move(list));
}

CallReply bounds(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::string label, target_view(state, call));
    // Inside the window's content area, physical pixels.
    const auto bounds = state.context.platform.geometry().view_bounds(label);
    if (!bounds) return args::failed(call.args, "no web view in " + label);
    return reply({{"position", {{"x", bounds->position.x}, {"y", bounds->position.y}}},
                  {"size", {{"width", bounds->size.width}, {"height", bounds->size.height}}}});
}

// Shows or closes the developer tools of the target view.
template <bool shown>
CallReply devtools(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::string label, target_view(state, call));
    state.context.platform.show_devtools(label, shown);
    return reply();
}

constexpr OperationEntry kOperations[] = {
    {"webview.list", list},
    {"webview.bounds", bounds},
    {"webview.open_devtools", devtools<true>},
    {"webview.close_devtools", devtools<false>},
};

}  // namespace

OperationTable webview_operations() { return kOperations; }

}  // namespace ixel::builtins
