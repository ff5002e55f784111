#include "ixel/tray_menu.hpp"

#include <algorithm>

namespace ixel {

void handle_menu_item(App& app, std::string_view id, const PreviewStarter& start_preview) {
    const auto item =
        std::find_if(kTrayMenu.begin(), kTrayMenu.end(), [id](const TrayMenuItem& entry) { return entry.id == id; });
    if (item != kTrayMenu.end()) item->act(app, start_preview);
}

}  // namespace ixel
