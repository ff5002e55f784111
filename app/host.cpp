#include "host.hpp"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

#include <optional>
#include <string>

#include "asset_scheme.hpp"
#include "autostart.hpp"
#include "bridge.hpp"
#include "builtins.hpp"
#include "desktop_session.hpp"
#include "fatal.hpp"
#include "global_shortcut.hpp"
#include "gtk_shell.hpp"
#include "ixel/app.hpp"
#include "ixel/bridge_protocol.hpp"
#include "ixel/commands.hpp"
#include "ixel/dashboard_events.hpp"
#include "ixel/panel.hpp"
#include "ixel/preview.hpp"
#include "ixel/tray_menu.hpp"
#include "ixel/window_events.hpp"
#include "portal_shortcut.hpp"
#include "tray.hpp"
#include "web_context.hpp"

namespace ixel {

constexpr std::string_view kPortalShortcutId = "toggle-panel";
constexpr std::string_view kPortalShortcutDescription = "Show or hide the Ixel panel";

// In build order: each part calls only parts built before it. The shell's
// window events and the bridge's calls reach the application through
// handlers handed over once it exists.
struct Host::Parts {
    AppContext context;
    gtk::GObjectPtr<WebKitWebContext> web_context;
    std::unique_ptr<gtk::Bridge> bridge;
    std::unique_ptr<gtk::GtkShell> shell;
    std::unique_ptr<App> app;
    std::unique_ptr<gtk::GlobalShortcuts> shortcuts;
    std::optional<gtk::Autostart> autostart;
    std::unique_ptr<gtk::Tray> tray;
    std::unique_ptr<gtk::PortalShortcut> portal_shortcut;
    gtk::PressMerger presses;

    std::optional<std::string> create_windows();
    std::optional<std::string> setup();
    void bind_through_portal();
    void shortcut_pressed(gtk::PressPath path);
};

namespace {

WindowEvent to_core(gtk::NativeWindowEvent event) {
    return event == gtk::NativeWindowEvent::resized ? WindowEvent::resized : WindowEvent::close_requested;
}

}  // namespace

std::unique_ptr<Host> build_host(const AppContext& context) {
    auto parts = std::make_unique<Host::Parts>();
    parts->context = context;
    const AppSettings& settings = *context.settings;
    const std::string package(settings.package_name);
    const std::string product(settings.product_name);

    // Window placement needs X11; on a Wayland session this runs through XWayland.
    // The engine's processes inherit the choice through the environment: left
    // to themselves they would open the Wayland display the windows are not on.
    g_setenv("GDK_BACKEND", "x11", TRUE);
    gdk_set_allowed_backends("x11");
    g_set_prgname(package.c_str());
    g_set_application_name(product.c_str());
    if (!gtk_init_check(nullptr, nullptr)) fatal("error while running Ixel desktop: ", "cannot open the X display");

    // The shortcut registry starts empty: the setup step registers the one
    // shortcut. Start at log-in has no launch arguments and is named after
    // the product.
    parts->shortcuts = std::make_unique<gtk::GlobalShortcuts>();
    if (auto error = parts->shortcuts->initialise()) fatal("error while running Ixel desktop: ", *error);
    parts->autostart.emplace(product, gtk::own_executable_path().value_or(package));

    parts->web_context = gtk::make_web_context(settings.package_name);
    parts->bridge = std::make_unique<gtk::Bridge>(parts->context.access);
    parts->shell = std::make_unique<gtk::GtkShell>(settings, parts->web_context.get(), *parts->bridge);
    parts->app = std::make_unique<App>(*parts->shell);
    App& app = *parts->app;
    gtk::GtkShell& shell = *parts->shell;

    gtk::register_asset_scheme(parts->web_context.get(), context.assets,
                               [&shell](WebKitWebView* view) { return shell.creation_origin(view); });

    shell.set_window_event_handler([&app](std::string_view label, gtk::NativeWindowEvent event) {
        return handle_window_event(app, label, to_core(event));
    });
    gtk::Builtins builtins = gtk::make_builtins(gtk::BuiltinContext{
        shell, parts->shortcuts.get(), &*parts->autostart, settings, *parts->bridge});
    parts->bridge->set_handlers(gtk::BridgeHandlers{
        .commands =
            [&app](std::string_view name, const nlohmann::json& args, std::string_view) {
                CommandReply reply = handle_command(app, name, args);
                return gtk::BridgeReply{reply.ok(), std::move(reply.value), std::move(reply.error)};
            },
        .builtins = std::move(builtins.call),
        .page_ended = std::move(builtins.page_ended),
    });
    return std::unique_ptr<Host>(new Host(std::move(parts)));
}

Host::Host(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

Host::~Host() = default;

std::optional<std::string> Host::Parts::create_windows() {
    for (const WindowSettings& window : context.settings->windows) {
        if (!window.created_at_start) continue;
        if (auto error = shell->create_window(window)) return error;
    }
    return std::nullopt;
}

std::optional<std::string> Host::Parts::setup() {
    for (const DashboardListener& listener : dashboard_listeners()) {
        bridge->add_host_listener(listener.event, [this, handle = listener.handle](std::string_view,
                                                                                   const nlohmann::json& payload) {
            handle(*app, to_json_text(payload));
        });
    }

    // Every start switches start at log-in on again; failures are ignored.
    if (autostart->is_enabled() != true) autostart->enable();

    // The X11 grab in every session: it also finds keys that another program
    // (or a running instance) holds, which ends start-up.
    auto error = shortcuts->register_shortcut(kShowShortcut, [this](std::string_view, gtk::ShortcutState state) {
        if (state == gtk::ShortcutState::pressed) shortcut_pressed(gtk::PressPath::x11_grab);
    });
    if (error) return error;
    if (gtk::in_wayland_session()) bind_through_portal();

    const AppSettings& settings = *context.settings;
    auto created = gtk::Tray::create(
        settings.package_name, gtk::TrayIconImage{context.window_icon, kWindowIconSide, kWindowIconSide}, kTrayTooltip,
        kTrayMenu, [this](std::string_view id) { handle_menu_item(*app, id, start_preview); });
    if (auto* error = std::get_if<std::string>(&created)) return *error;
    tray = std::move(std::get<std::unique_ptr<gtk::Tray>>(created));
    return std::nullopt;
}

// The grab sees the keys only while an X11 window has the focus in a Wayland
// session; the desktop's portal binds them everywhere. Its failures warn and
// leave the grab as the only path.
void Host::Parts::bind_through_portal() {
    gtk::portal::ShortcutBinding binding{
        std::string(kPortalShortcutId), std::string(kPortalShortcutDescription),
        gtk::portal::preferred_trigger(std::get<gtk::Accelerator>(gtk::parse_accelerator(kShowShortcut))),
        std::string(kShowShortcut), std::string(context.settings->identifier)};
    portal_shortcut = std::make_unique<gtk::PortalShortcut>(
        std::move(binding),
        gtk::PortalShortcutHandlers{[this] { shortcut_pressed(gtk::PressPath::portal); },
                                    [this](const std::string& trigger) {
                                        // Where the desktop describes no trigger, the keys asked for.
                                        if (tray) tray->show_trigger(kMenuShow, trigger.empty() ? kShowShortcut : trigger);
                                    }});
}

void Host::Parts::shortcut_pressed(gtk::PressPath path) {
    if (presses.accept(path, gtk::PressMerger::Clock::now())) toggle_panel(*app);
}

int Host::run() {
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer data) -> gboolean {
            auto* parts = static_cast<Parts*>(data);
            if (auto error = parts->create_windows()) fatal("Failed to setup app: ", *error);
            if (auto error = parts->setup()) fatal("Failed to setup app: ", *error);
            return G_SOURCE_REMOVE;
        },
        parts_.get(), nullptr);
    // A termination request (log-out, a service manager, kill) ends the loop
    // like the tray's quit, so the windows and engine processes are closed.
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(
            signal_number,
            [](gpointer data) -> gboolean {
                static_cast<Parts*>(data)->shell->request_exit(0);
                return G_SOURCE_CONTINUE;
            },
            parts_.get());
    }
    gtk_main();

    // Exit clean-up: close the windows so the engine's processes end with us.
    const int code = parts_->shell->exit_code();
    // The host itself is never torn down: preview threads may still hold the
    // application handle until the process ends.
    parts_->tray.reset();
    parts_->shell->destroy_windows();
    return code;
}

}  // namespace ixel
