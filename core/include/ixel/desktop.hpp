#pragma once
// The desktop the application runs on, as the app sees it, whatever the
// platform: the windows and their pages behind the core's Shell interface,
// the page bridge and built-in operations, the tray, the global shortcut and
// start at log-in. It reaches the application one way, through the on_*
// callbacks, always on the main thread.
//
// A desktop backend (a folder under shell/) implements Desktop and the
// functions at the end; the build links exactly one backend (the alias
// ixel::desktop in shell/CMakeLists.txt), so the app names no platform type.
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

namespace ixel {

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
    CommandRunner on_command;
    // A tray menu item was chosen.
    std::function<void(std::string_view item_id)> on_tray_item;
    // The show shortcut was pressed: once per press, whichever way it came.
    std::function<void()> on_show_shortcut;
    // The user activated one of the dashboard's desktop notifications.
    std::function<void()> on_notification_activated;
    // The program was asked to show itself: a later launch, or the launcher.
    std::function<void()> on_activated;
};

// Runs what the running copy decided for a later launch's request through
// the application's handlers: the panel brought up as a launch does, the
// end as the tray's quit.
void answer_copy_request(const HostCallbacks& callbacks, CopyAction action);

struct RunningCopyAnswer {
    RunningCopy found = RunningCopy::none;
    std::string detail;  // the copy's error when it refused
};

// The show shortcut: the keys (accelerator text, also shown in the tray) and, for the desktop's portal in Wayland sessions, its id and the
// description the desktop shows.
struct ShowShortcut {
    std::string_view accelerator;
    std::string_view tray_item;  // the tray item that shows the keys bound
    std::string_view portal_id;
    std::string_view portal_description;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    virtual Shell& shell() = 0;
    // The application's handlers, once it exists; until then events and
    // commands find none (a command answers an error).
    virtual void set_callbacks(HostCallbacks callbacks) = 0;

    // Creates the windows that exist from the start, in table order.
    virtual Result<void> create_windows() = 0;
    // A host-side listener of an event that pages emit.
    virtual void listen(std::string_view event, std::function<void(const nlohmann::json& payload)> listener) = 0;
    // Switches start at log-in on unless it is on already.
    virtual Result<void> enable_autostart() = 0;
    // Registers the shortcut for the whole desktop, failing when another
    // program holds the keys. Where the desktop has a second way that must
    // be asked too (the GlobalShortcuts portal in a Wayland session), its
    // failures warn once and leave the first.
    virtual Result<void> bind_show_shortcut(const ShowShortcut& shortcut) = 0;
    // Tells the window's page it is hidden while nobody can see it (the
    // screensaver runs, the session is locked, the display is blanked, or a
    // full-screen window covers it), and shown again at once after.
    virtual void hide_page_while_unseen(std::string_view label) = 0;
    // Puts the tray icon up with its menu. When the desktop has no tray host
    // at that moment, prints `no_host_notice` once; the icon still appears
    // once a host comes.
    virtual Result<void> show_tray(std::string_view tooltip, std::span<const TrayMenuItem> items,
                                   std::string no_host_notice) = 0;

    // Runs `once_running` once the event loop has started, then the loop
    // until an exit is requested (the tray's quit, or SIGTERM, SIGINT or
    // SIGHUP as exit code 0); closes the windows and returns the exit code.
    virtual int run(std::function<void()> once_running) = 0;
};

// Claims the application id on the session bus (where there is one), opens
// the display, shows the windows' still first frames, builds the web engine,
// the bridge, the shell and the built-in operations, and claims the
// shortcut facility. Requests through the application id (activation,
// launcher actions) wait until `run` has finished its set-up step.
Result<std::unique_ptr<Desktop>> start_desktop(const HostInputs& inputs);

// Asks the session bus whether a copy of the program holds `app_id` and, if
// so, makes the request of it (for quit: and waits until it has ended), all
// of it bounded by `timeout`. Needs no display and makes no window: call it
// before start_desktop.
RunningCopyAnswer ask_running_copy(std::string_view app_id, CopyRequest request, std::chrono::milliseconds timeout);

// Sets a variable of the process environment, where the web engine's loader
// reads it and from where its processes inherit it; the failure is the
// system's error.
Result<void> set_process_variable(std::string_view name, std::string_view value);

}  // namespace ixel
