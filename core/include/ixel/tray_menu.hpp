#pragma once
// The tray icon's menu as one table: each item's id, text, shortcut text and
// what it does. The platform tray only renders the table and passes the
// chosen id back.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "ixel/app.hpp"
#include "ixel/panel.hpp"
#include "ixel/show_shortcut.hpp"
#include "ixel/state.hpp"

namespace ixel {

inline constexpr std::string_view kMenuShow = "show";
inline constexpr std::string_view kMenuToggleListen = "toggle-listen";
inline constexpr std::string_view kMenuPreview = "preview";
inline constexpr std::string_view kMenuQuit = "quit";

// Starts a preview run without waiting for it (start_preview in production).
using PreviewStarter = std::function<void(App&)>;

struct TrayMenuItem {
    std::string_view id;
    std::string_view label;
    std::string_view accelerator;  // display text only; empty for none
    void (*act)(App& app, const PreviewStarter& start_preview);
};

// Four plain, always enabled items, in menu order.
inline constexpr std::array<TrayMenuItem, 4> kTrayMenu{{
    {kMenuShow, "Show / hide Ixel", kShowShortcut, [](App& app, const PreviewStarter&) { toggle_panel(app); }},
    {kMenuToggleListen, "Pause / resume listening", "",
     [](App& app, const PreviewStarter&) { toggle_listening(app); }},
    {kMenuPreview, "Preview Ixel states", "",
     [](App& app, const PreviewStarter& start_preview) {
         if (start_preview) start_preview(app);
     }},
    {kMenuQuit, "Quit", "", [](App& app, const PreviewStarter&) { app.shell.request_exit(0); }},
}};

// Runs the action of the item with that id (exact match): "show" toggles
// the panel, "toggle-listen" flips listening, "preview" starts a preview
// run, "quit" asks the event loop to end with exit code 0. Other ids are
// ignored.
void handle_menu_item(App& app, std::string_view id, const PreviewStarter& start_preview);

// The one line shown when the desktop has no tray to show the icon in: it
// names the other ways in, the shortcut and the launcher's actions (the
// tray's items), for the warning sink.
std::string no_tray_notice();

}  // namespace ixel
