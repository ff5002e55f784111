// The web views, one per window and named by the window's label: list,
// bounds, and the engine's developer tools.
#include "builtins_shared.hpp"
#include "gtk_shell.hpp"

namespace ixel::gtk {
namespace {

WebKitWebView* target_view(BuiltinState& state, const Call& call, std::string& label) {
    target_window(state, call, &label);
    WebKitWebView* view = state.context.shell.web_view(label);
    if (!view) throw args::CallFailed("no web view in " + label);
    return view;
}

}  // namespace

std::optional<BridgeReply> run_webview_builtin(BuiltinState& state, const Call& call) {
    const std::string_view op = call.operation;
    if (op == "webview.list") {
        json list = json::array();
        for (const std::string& label : state.context.shell.labels()) {
            if (state.context.shell.web_view(label)) list.push_back(label);
        }
        return reply(std::move(list));
    }
    if (op == "webview.bounds") {
        std::string label;
        WebKitWebView* view = target_view(state, call, label);
        // Inside the window's content area, physical pixels.
        GtkAllocation allocation{};
        gtk_widget_get_allocation(GTK_WIDGET(view), &allocation);
        const std::int64_t scale = window_scale(state.context.shell.window(label));
        return reply(
            {{"position", {{"x", allocation.x * scale}, {"y", allocation.y * scale}}},
             {"size",
              {{"width", std::max(0, allocation.width) * scale}, {"height", std::max(0, allocation.height) * scale}}}});
    }
    if (op == "webview.open_devtools" || op == "webview.close_devtools") {
        std::string label;
        WebKitWebView* view = target_view(state, call, label);
        WebKitSettings* settings = webkit_web_view_get_settings(view);
        if (op == "webview.open_devtools") {
            // The tools exist only with developer extras: switched on for the
            // view when asked for, off again when the tools close.
            webkit_settings_set_enable_developer_extras(settings, TRUE);
            webkit_web_inspector_show(webkit_web_view_get_inspector(view));
        } else if (webkit_settings_get_enable_developer_extras(settings)) {
            webkit_web_inspector_close(webkit_web_view_get_inspector(view));
            webkit_settings_set_enable_developer_extras(settings, FALSE);
        }
        return reply();
    }
    return std::nullopt;
}

}  // namespace ixel::gtk
