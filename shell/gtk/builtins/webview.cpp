// The web views, one per window and named by the window's label: list,
// bounds, and the engine's developer tools.
#include "builtins/shared.hpp"
#include "window/gtk_shell.hpp"

namespace ixel::gtk {
namespace {

// The view of the window named by the `label` argument, and that label.
struct TargetView {
    WebKitWebView* view = nullptr;
    std::string label;
};

Result<TargetView> target_view(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(Target target, target_window(state, call));
    WebKitWebView* view = state.context.shell.web_view(target.label);
    if (!view) return args::failed(call.args, "no web view in " + target.label);
    return TargetView{view, std::move(target.label)};
}

CallReply list(BuiltinState& state, const Call&) {
    json list = json::array();
    for (const std::string& label : state.context.shell.labels()) {
        if (state.context.shell.web_view(label)) list.push_back(label);
    }
    return reply(std::move(list));
}

CallReply bounds(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const TargetView target, target_view(state, call));
    // Inside the window's content area, physical pixels.
    const auto bounds = state.context.shell.view_bounds(target.label);
    if (!bounds) return args::failed(call.args, "no web view in " + target.label);
    return reply({{"position", {{"x", bounds->position.x}, {"y", bounds->position.y}}},
                  {"size", {{"width", bounds->size.width}, {"height", bounds->size.height}}}});
}

CallReply open_devtools(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const TargetView target, target_view(state, call));
    WebKitWebView* view = target.view;
    // The tools exist only with developer extras: switched on for the view
    // when asked for, off again when the tools close.
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), TRUE);
    webkit_web_inspector_show(webkit_web_view_get_inspector(view));
    return reply();
}

CallReply close_devtools(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const TargetView target, target_view(state, call));
    WebKitWebView* view = target.view;
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    if (webkit_settings_get_enable_developer_extras(settings)) {
        webkit_web_inspector_close(webkit_web_view_get_inspector(view));
        webkit_settings_set_enable_developer_extras(settings, FALSE);
    }
    return reply();
}

constexpr OperationEntry kOperations[] = {
    {"webview.list", list},
    {"webview.bounds", bounds},
    {"webview.open_devtools", open_devtools},
    {"webview.close_devtools", close_devtools},
};

}  // namespace

OperationTable webview_operations() { return kOperations; }

}  // namespace ixel::gtk
