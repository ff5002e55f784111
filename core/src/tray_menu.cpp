/*
 * Runs a tray entry by its id, ignoring unknown ids, and words a notice for desktops without a
 * tray; both read kTrayMenu, so the notice lists the same entries.
 */
#include "ixel/tray_menu.hpp"

#include <algorithm>

namespace ixel {

void handle_menu_item(App& app, std::string_view id, const PreviewStarter& start_preview) {
    const auto item =
        std::find_if(kTrayMenu.begin(), kTrayMenu.end(), [id](const TrayMenuItem& entry) { return entry.id == id; });
    if (item != kTrayMenu.end()) item->act(app, start_preview);
}

std::string no_tray_notice() {
    std::string line = "this desktop shows no tray icons; reach Ixel with ";
    line += kShowShortcut;
    line += " and the launcher's actions (";
    for (const TrayMenuItem& item : kTrayMenu) {
        // Comparing addresses finds the first entry, which takes no comma.
        if (&item != kTrayMenu.data()) line += ", ";
        line += item.label;
    }
    return line + ")";
}

}  // namespace ixel
