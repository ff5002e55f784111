#pragma once
// The shell's built-in operations that pages call by identifier, after the
// access decision: application information, windows and web views, paths,
// images, menus, tray icons, page-held objects, start at log-in and global
// shortcuts. Every operation and its arguments and replies are described in
// docs/builtin-operations.md.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "web/bridge.hpp"
#include "ixel/settings.hpp"
#include "web/pages.hpp"

namespace ixel::gtk {

class GtkShell;
class GlobalShortcuts;
class Autostart;

struct BuiltinContext {
    GtkShell& shell;
    GlobalShortcuts* shortcuts = nullptr;
    const Autostart* autostart = nullptr;
    const AppSettings& settings;
    // Menu clicks, shortcut presses and application events reach the page
    // that asked for them through Pages::emit_to_page.
    Pages& pages;
};

// The built-in operations, for the bridge: it calls `run` with each page's
// operations and `page_ended` when a page ends. They keep per-page state
// (handles of images, menus, tray icons, shortcuts) by the bridge's page id,
// and a page's state goes when it ends. Main thread only. The context must
// outlive them.
struct Builtins {
    PageOperationRunner run;
    PageEndedHandler page_ended;
};
Builtins make_builtins(BuiltinContext context);

// The identifiers the handler answers, as the group files list them (a
// duplicate would appear twice). The event operations are not among them:
// the bridge answers those itself.
std::vector<std::string_view> builtin_operation_ids();

}  // namespace ixel::gtk
