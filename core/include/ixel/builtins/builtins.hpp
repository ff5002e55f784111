#pragma once
// The built-in operations that pages call by identifier, after the access
// decision: application information, windows and web views, paths, images,
// menus, tray icons, page-held objects, start at log-in and global
// shortcuts. Every operation and its arguments and replies are described in
// docs/builtin-operations.md. The core decides every answer; what only a
// desktop can answer it asks through ixel/builtins/platform.hpp.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ixel/bridge_ids.hpp"
#include "ixel/bridge_router.hpp"
#include "ixel/builtins/platform.hpp"
#include "ixel/settings.hpp"
#include "ixel/shell.hpp"

namespace ixel {

struct BuiltinContext {
    Shell& shell;
    BuiltinPlatform& platform;
    ShortcutRegistry* shortcuts = nullptr;  // none: the shortcut operations fail
    const StartAtLogin* start_at_login = nullptr;  // none: the autostart operations fail
    const AppSettings& settings;
};

// The built-in operations, for the bridge: it calls `run` with each page's
// operations (nullopt for an identifier that none answers) and `page_ended`
// when a page ends. They keep per-page state (handles of images, menus, tray
// icons, shortcuts) by the bridge's page id, and a page's state goes when it
// ends. Main thread only. The context must outlive them.
struct Builtins {
    PageOperationRunner run;
    PageEndedHandler page_ended;
};
Builtins make_builtins(BuiltinContext context);

// The identifiers the built-ins answer, as the group files list them (a
// duplicate would appear twice). The event operations are not among them:
// the bridge answers those itself.
std::vector<std::string_view> builtin_operation_ids();

}  // namespace ixel
