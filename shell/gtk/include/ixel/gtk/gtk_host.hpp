#pragma once
// The GTK 3 + WebKitGTK desktop the application runs on, as one object: the
// windows and their pages behind the core's Shell interface, the page bridge
// and built-in operations, the tray, the global shortcut and start at log-in.
// It reaches the application one way, through the on_* callbacks, always on
// the main thread. This header is all that the app layer sees of the shell.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ixel/access.hpp"
#include "ixel/assets.hpp"
#include "ixel/bridge_router.hpp"
#include "ixel/result.hpp"
#include "ixel/running_copy.hpp"
#include "ixel/settings.hpp"
#include "ixel/shell.hpp"
#include "ixel/tray_menu.hpp"

namespace ixel::gtk {

// What the host is built from; read-only and outliving the host.
struct HostInputs {
    const AppSettings& settings;
    const AssetTable& assets;
    const AccessTable& access;
    // The window and tray icon: straight-alpha RGBA pixels, side × side.
    std::span<const std::uint8_t> icon_rgba;
    int icon_side = 0;
    // The actions the desktop's launcher offers (the tray's items): each
    // runs on_tray_item with its id.
    std::span<const TrayMenuItem> launcher_actions;
};

struct HostCallbacks {
    // A native window event; true cancels a close request.
    std::function<bool(std::string_view label, WindowEvent event)> on_window_event;
    // A host command from one of the program's own pages, access decided.
    std::function<CallReply(std::string_view name, const nlohmann::json& args)> on_command;
    // A tray menu item was chosen.
    std::function<void(std::string_view item_id)> on_tray_item;
    // The show shortcut was pressed: once per press, whichever way it came.
    std::function<void()> on_show_shortcut;
    // The user activated one of the dashboard's desktop notifications.
    std::function<void()> on_notification_activated;
    // The program was asked to show itself: a later launch, or the launcher.
    std::function<void()> on_activated;
};

struct RunningCopyAnswer {
    RunningCopy found = RunningCopy::none;
    std::string detail;  // the copy's error when it refused
};

// Asks the session bus whether a copy of the program holds `app_id` and, if
// so, asks it to bring its panel up, each call bounded by `timeout`. Needs
// no display and makes no window: call it before GtkHost::start.
RunningCopyAnswer ask_running_copy(std::string_view app_id, std::chrono::milliseconds timeout);

// The show shortcut: the keys (GTK accelerator text, also shown in the
// tray) and, for the desktop's portal in Wayland sessions, its id and the
// description the desktop shows.
struct ShowShortcut {
    std::string_view accelerator;
    std::string_view tray_item;  // the tray item that shows the keys bound
    std::string_view portal_id;
    std::string_view portal_description;
};

class GtkHost {
public:
    // Claims the application id on the session bus (where there is one),
    // opens the display (always X11: XWayland in a Wayland session), shows
    // the windows' still first frames, builds the web context, the bridge,
    // the shell and the built-in operations, and claims the X11 key-grab
    // facility. Requests through the application id (activation, launcher
    // actions) wait until `run` has finished its set-up step.
    static Result<std::unique_ptr<GtkHost>> start(const HostInputs& inputs);

    ~GtkHost();
    GtkHost(const GtkHost&) = delete;
    GtkHost& operator=(const GtkHost&) = delete;

    Shell& shell();
    // The application's handlers, once it exists; until then events and
    // commands find none (a command answers an error).
    void set_callbacks(HostCallbacks callbacks);

    // Creates the windows that exist from the start, in table order.
    Result<void> create_windows();
    // A host-side listener of an event that pages emit.
    void listen(std::string_view event, std::function<void(const nlohmann::json& payload)> listener);
    // Switches start at log-in on unless it is on already.
    Result<void> enable_autostart();
    // Grabs the shortcut through X11 (failing when another client holds the
    // keys) and, in a Wayland session, also binds it through the desktop's
    // portal, whose failures warn once and leave the grab.
    Result<void> bind_show_shortcut(const ShowShortcut& shortcut);
    // Tells the window's page it is hidden while nobody can see it (the
    // screensaver runs, the session is locked, the display is blanked, or a
    // full-screen window covers it), and shown again at once after.
    void hide_page_while_unseen(std::string_view label);
    // Puts the tray icon up with its menu. When the desktop has no tray host
    // at that moment, prints `no_host_notice` once; the icon still appears
    // once a host comes.
    Result<void> show_tray(std::string_view tooltip, std::span<const TrayMenuItem> items,
                           std::string no_host_notice);

    // Runs `once_running` once the event loop has started, then the loop
    // until an exit is requested (the tray's quit, or SIGTERM, SIGINT or
    // SIGHUP as exit code 0); closes the windows and returns the exit code.
    int run(std::function<void()> once_running);

private:
    struct Parts;
    explicit GtkHost(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace ixel::gtk
