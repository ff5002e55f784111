#include "host.hpp"

#include <string>
#include <utility>

#include "fatal.hpp"
#include "ixel/app.hpp"
#include "ixel/bridge_protocol.hpp"
#include "ixel/commands.hpp"
#include "ixel/dashboard_events.hpp"
#include "ixel/keep_on_screen.hpp"
#include "ixel/desktop.hpp"
#include "ixel/panel.hpp"
#include "ixel/preview.hpp"
#include "ixel/show_shortcut.hpp"
#include "ixel/tray_menu.hpp"
#include "ixel/window_events.hpp"

namespace ixel {

// The desktop first, then the application over its shell; the desktop's
// callbacks reach the application once it exists.
struct Host::Parts {
    AppContext context;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<App> app;

    // The setup step, once the loop runs: the dashboard's event listeners,
    // start at log-in, the global shortcut and the tray.
    Result<void> setup();
};

Result<std::unique_ptr<Host>> Host::build(const AppContext& context) {
    auto parts = std::make_unique<Parts>();
    parts->context = context;
    auto desktop = start_desktop(HostInputs{*context.settings, context.assets, context.access, context.window_icon,
                                            static_cast<int>(kWindowIconSide), kTrayMenu});
    if (!desktop) return std::move(desktop).error();
    parts->desktop = std::move(*desktop);
    parts->app = std::make_unique<App>(parts->desktop->shell());

    App& app = *parts->app;
    for (const WindowSettings& window : context.settings->windows) {
        if (window.label == kBubble) app.bubble_home.start = window.position;
    }
    parts->desktop->set_callbacks(HostCallbacks{
        .on_window_event = [&app](std::string_view label, WindowEvent event) {
            return handle_window_event(app, label, event);
        },
        .on_command = [&app](std::string_view name, const nlohmann::json& args) {
            return handle_command(app, name, args);
        },
        .on_tray_item = [&app](std::string_view id) { handle_menu_item(app, id, start_preview); },
        .on_show_shortcut = [&app] { toggle_panel(app); },
        .on_notification_activated = [&app] { bring_up_panel(app); },
        .on_activated = [&app] { present_panel(app); },
    });
    return std::unique_ptr<Host>(new Host(std::move(parts)));
}

Host::Host(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

Host::~Host() = default;

Result<void> Host::Parts::setup() {
    for (const DashboardListener& listener : dashboard_listeners()) {
        desktop->listen(listener.event, [this, handle = listener.handle](const nlohmann::json& payload) {
            handle(*app, to_json_text(payload));
        });
    }
    // Every start switches start at log-in on again. A failure is ignored on
    // purpose: it costs only the start at the next log-in, never this run.
    (void)desktop->enable_autostart();
    desktop->hide_page_while_unseen(kBubble);
    note_bubble_home(*app);
    IXEL_TRY(desktop->bind_show_shortcut(
        ShowShortcut{kShowShortcut, kMenuShow, kShowShortcutPortalId, kShowShortcutDescription}));
    // The tray icon's tooltip is the product's name.
    IXEL_TRY(desktop->show_tray(context.settings->product_name, kTrayMenu, no_tray_notice()));
    return {};
}

int Host::run() {
    return parts_->desktop->run([parts = parts_.get()] {
        if (auto created = parts->desktop->create_windows(); !created) {
            fatal("Failed to setup app: ", created.error().message);
        }
        if (auto set_up = parts->setup(); !set_up) fatal("Failed to setup app: ", set_up.error().message);
    });
}

}  // namespace ixel
