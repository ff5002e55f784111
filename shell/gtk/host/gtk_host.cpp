// The shell's half of start-up: the GTK and engine parts built in one
// direction (each uses only parts built before it), and the desktop
// facilities that the application's setup step asks for.
#include "host/gtk_host.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <optional>
#include <utility>
#include <vector>

#include "browser/browser.hpp"
#include "builtins/builtin_platform.hpp"
#include "ixel/after_set_up.hpp"
#include "ixel/browser_policy.hpp"
#include "ixel/builtins/builtins.hpp"
#include "ixel/warning.hpp"
#include "desktop/application.hpp"
#include "desktop/autostart.hpp"
#include "desktop/own_executable.hpp"
#include "desktop/tray.hpp"
#include "desktop/tray_host.hpp"
#include "desktop/unseen_watch.hpp"
#include "glib/gobject_ptr.hpp"
#include "ixel/accelerator.hpp"
#include "shortcut/desktop_session.hpp"
#include "shortcut/global_shortcut.hpp"
#include "shortcut/portal_shortcut.hpp"
#include "shortcut/press_merger.hpp"
#include "web/asset_scheme.hpp"
#include "web/bridge.hpp"
#include "web/web_context.hpp"
#include "window/window_table.hpp"
#include "window/page_visibility.hpp"

namespace ixel::gtk {

struct GtkHost::Parts {
    explicit Parts(const HostInputs& in) : inputs(in) {}

    HostInputs inputs;
    HostCallbacks callbacks;
    GObjectPtr<WebKitWebContext> web_context;
    std::unique_ptr<Bridge> bridge;
    std::unique_ptr<Browser> browser;
    std::unique_ptr<WindowTable> shell;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::optional<Autostart> autostart;
    std::unique_ptr<GtkBuiltinPlatform> builtin_platform;
    std::unique_ptr<Builtins> builtins;
    std::unique_ptr<Tray> tray;
    std::unique_ptr<PortalShortcut> portal_shortcut;
    std::unique_ptr<UnseenWatch> unseen;
    std::unique_ptr<Application> application;
    PressMerger presses;
    std::function<void()> once_running;  // the app's set-up step
    // Requests through the application id wait for the set-up step (a start
    // by the launcher brings its action along).
    AfterSetUp after_set_up;

    void shortcut_pressed(PressPath path) {
        if (presses.accept(path, PressMerger::Clock::now()) && callbacks.on_show_shortcut) callbacks.on_show_shortcut();
    }
};

namespace {

// How long the tray's watcher may take to say whether a host shows items.
constexpr std::chrono::milliseconds kTrayHostTimeout{3000};

// Window placement needs X11; in a Wayland session this runs through
// XWayland. The engine's processes inherit the choice through the
// environment: left to themselves they would open the Wayland display the
// windows are not on.
Result<void> open_display(const AppSettings& settings) {
    g_setenv("GDK_BACKEND", "x11", TRUE);
    gdk_set_allowed_backends("x11");
    g_set_prgname(std::string(settings.package_name).c_str());
    g_set_application_name(std::string(settings.product_name).c_str());
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the X display");
    return {};
}

}  // namespace

Result<std::unique_ptr<GtkHost>> GtkHost::start(const HostInputs& inputs) {
    const AppSettings& settings = inputs.settings;
    IXEL_TRY(open_display(settings));

    auto policy = make_browser_policy(settings.dashboard_url, settings.development_origins);
    if (!policy) return fail("the dashboard URL is not an http or https URL: ", settings.dashboard_url);

    auto parts = std::make_unique<Parts>(inputs);
    Parts& p = *parts;
    // The id is held before any window shows, so that a launch from now on
    // finds this process instead of starting a second bubble. A process that
    // took it meanwhile is left to the shortcut's conflict report below.
    auto application = Application::claim(
        settings.identifier, inputs.launcher_actions,
        ApplicationHandlers{
            .activated = [&p] {
                p.after_set_up.run_or_wait([&p] {
                    if (p.callbacks.on_activated) p.callbacks.on_activated();
                });
            },
            .action = [&p](std::string_view id) {
                p.after_set_up.run_or_wait([&p, id = std::string(id)] {
                    if (p.callbacks.on_tray_item) p.callbacks.on_tray_item(id);
                });
            },
        });
    if (application) {
        p.application = std::move(*application);
    } else {
        warn(application.error().message);
    }
    p.bridge = std::make_unique<Bridge>(inputs.access);
    p.shell = std::make_unique<WindowTable>(settings, *p.bridge);
    WindowTable& shell = *p.shell;
    // Starting the engine takes a tenth of a second and more (it loads the
    // GL libraries): the window manager maps the bubble meanwhile, and its
    // still is painted right after, before the views are made.
    shell.show_stills_early();
    p.web_context = make_web_context(settings.package_name);
    shell.use_web_context(p.web_context.get());
    shell.paint_early_stills();
    p.browser = std::make_unique<Browser>(
        BrowserSetup{std::move(*policy), std::string(settings.product_name), std::string(settings.identifier),
                     [&p] {
                         if (p.callbacks.on_notification_activated) p.callbacks.on_notification_activated();
                     },
                     std::string(settings.dashboard_url)},
        p.web_context.get());
    shell.set_view_watcher([&p](std::string_view label, WebKitWebView* view) { p.browser->watch(label, view); });
    register_asset_scheme(p.web_context.get(), inputs.assets,
                          [&shell](WebKitWebView* view) { return shell.creation_origin(view); });

    // The shortcut registry starts empty: the setup step registers the one
    // shortcut. Start at log-in has no launch arguments and is named after
    // the product.
    p.shortcuts = std::make_unique<GlobalShortcuts>();
    IXEL_TRY(p.shortcuts->initialise());
    p.autostart.emplace(std::string(settings.product_name),
                        own_executable_path().value_or(std::string(settings.package_name)));

    p.builtin_platform = std::make_unique<GtkBuiltinPlatform>(shell, *p.bridge, settings);
    p.builtins = std::make_unique<Builtins>(
        make_builtins(BuiltinContext{shell, *p.builtin_platform, p.shortcuts.get(), &*p.autostart, settings}));

    // The application's handlers are looked up at each call: they are set
    // once the application exists, after this.
    shell.set_window_event_handler([&p](std::string_view label, WindowEvent event) {
        return p.callbacks.on_window_event && p.callbacks.on_window_event(label, event);
    });
    p.bridge->set_handlers(BridgeHandlers{
        .commands = [&p](std::string_view name, const nlohmann::json& args) -> CallReply {
            if (!p.callbacks.on_command) return fail("unknown command: ", name);
            return p.callbacks.on_command(name, args);
        },
        .builtins = p.builtins->run,
        .page_ended = p.builtins->page_ended,
    });
    return std::unique_ptr<GtkHost>(new GtkHost(std::move(parts)));
}

GtkHost::GtkHost(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

GtkHost::~GtkHost() = default;

Shell& GtkHost::shell() { return *parts_->shell; }

void GtkHost::set_callbacks(HostCallbacks callbacks) { parts_->callbacks = std::move(callbacks); }

Result<void> GtkHost::create_windows() {
    for (const WindowSettings& window : parts_->inputs.settings.windows) {
        if (!window.created_at_start) continue;
        IXEL_TRY(parts_->shell->create_window(window));
    }
    return {};
}

void GtkHost::listen(std::string_view event, std::function<void(const nlohmann::json& payload)> listener) {
    parts_->bridge->add_host_listener(
        event, [listener = std::move(listener)](std::string_view, const nlohmann::json& payload) { listener(payload); });
}

Result<void> GtkHost::enable_autostart() {
    if (parts_->autostart->is_enabled() == true) return {};
    if (auto enabled = parts_->autostart->enable(); !enabled) {
        return fail("cannot write the start-at-log-in entry ", parts_->autostart->entry_path(), ": ",
                    enabled.error().message);
    }
    return {};
}

Result<void> GtkHost::bind_show_shortcut(const ShowShortcut& shortcut) {
    Parts& p = *parts_;
    // The X11 grab in every session: it also finds keys that another program
    // (or a running instance) holds, which ends start-up.
    IXEL_TRY(p.shortcuts->register_shortcut(shortcut.accelerator, [&p](std::string_view, ShortcutState state) {
        if (state == ShortcutState::pressed) p.shortcut_pressed(PressPath::x11_grab);
    }));
    if (!in_wayland_session()) return {};

    // The grab sees the keys only while an X11 window has the focus in a
    // Wayland session; the desktop's portal binds them everywhere. Its
    // failures warn and leave the grab as the only path.
    auto parsed = parse_accelerator(shortcut.accelerator);
    if (!parsed) return std::move(parsed).error();
    portal::ShortcutBinding binding{std::string(shortcut.portal_id), std::string(shortcut.portal_description),
                                    portal::preferred_trigger(*parsed),
                                    std::string(shortcut.accelerator), std::string(p.inputs.settings.identifier)};
    p.portal_shortcut = std::make_unique<PortalShortcut>(
        std::move(binding),
        PortalShortcutHandlers{[&p] { p.shortcut_pressed(PressPath::portal); },
                               [&p, item = std::string(shortcut.tray_item),
                                keys = std::string(shortcut.accelerator)](const std::string& trigger) {
                                   // Where the desktop describes no trigger, the keys asked for.
                                   if (p.tray) p.tray->show_trigger(item, trigger.empty() ? keys : trigger);
                               }});
    return {};
}

void GtkHost::hide_page_while_unseen(std::string_view label) {
    WindowTable& shell = *parts_->shell;
    const std::string window(label);
    auto centre = [&shell, window]() -> std::optional<Position> {
        const auto position = shell.outer_position(window);
        const auto size = shell.outer_size(window);
        if (shell.is_visible(window) != true || !position || !size) return std::nullopt;
        return Position{position->x + static_cast<std::int32_t>(size->width / 2),
                        position->y + static_cast<std::int32_t>(size->height / 2)};
    };
    parts_->unseen = std::make_unique<UnseenWatch>(centre, [&shell, window](bool unseen) {
        if (WebKitWebView* view = shell.web_view(window)) set_page_seen(view, !unseen);
    });
}

Result<void> GtkHost::show_tray(std::string_view tooltip, std::span<const TrayMenuItem> items,
                                std::string no_host_notice) {
    Parts& p = *parts_;
    auto created = Tray::create(p.inputs.settings.package_name,
                                TrayIconImage{p.inputs.icon_rgba, p.inputs.icon_side, p.inputs.icon_side}, tooltip,
                                items, [&p](std::string_view id) {
                                    if (p.callbacks.on_tray_item) p.callbacks.on_tray_item(id);
                                });
    if (!created) return std::move(created).error();
    p.tray = std::move(*created);
    // The tray library registers the icon again whenever a watcher appears;
    // until one does, the notice names the other ways in.
    ask_tray_host(kTrayHostTimeout, [notice = std::move(no_host_notice)](bool present) {
        if (!present) warn(notice);
    });
    return {};
}

int GtkHost::run(std::function<void()> once_running) {
    parts_->once_running = std::move(once_running);
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer data) -> gboolean {
            auto* p = static_cast<Parts*>(data);
            p->once_running();
            p->after_set_up.set_up_done();
            return G_SOURCE_REMOVE;
        },
        parts_.get(), nullptr);
    // A termination request (log-out, a service manager, kill) ends the loop
    // like the tray's quit, so the windows and engine processes are closed.
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(
            signal_number,
            [](gpointer data) -> gboolean {
                static_cast<WindowTable*>(data)->request_exit(0);
                return G_SOURCE_CONTINUE;
            },
            parts_->shell.get());
    }
    gtk_main();

    // Exit clean-up: close the windows so the engine's processes end with us.
    const int code = parts_->shell->exit_code();
    parts_->tray.reset();
    parts_->shell->destroy_windows();
    // The reply to a launcher's "quit" leaves before the process ends.
    if (parts_->application) parts_->application->flush();
    return code;
}

}  // namespace ixel::gtk

namespace ixel {

Result<std::unique_ptr<Desktop>> start_desktop(const HostInputs& inputs) {
    auto host = gtk::GtkHost::start(inputs);
    if (!host) return std::move(host).error();
    return std::unique_ptr<Desktop>(std::move(*host));
}

}  // namespace ixel
