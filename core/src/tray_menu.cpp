#include "ixel/tray_menu.hpp"

#include "ixel/panel.hpp"
#include "ixel/state.hpp"

namespace ixel {

void handle_menu_item(App& app, std::string_view id, const PreviewStarter& start_preview) {
    if (id == kMenuShow) {
        toggle_panel(app);
    } else if (id == kMenuToggleListen) {
        toggle_listening(app);
    } else if (id == kMenuPreview) {
        if (start_preview) start_preview(app);
    } else if (id == kMenuQuit) {
        app.shell.request_exit(0);
    }
}

}  // namespace ixel
