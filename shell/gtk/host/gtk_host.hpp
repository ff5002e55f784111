#pragma once
// The GTK 3 + WebKitGTK desktop: the app's Desktop on X11 (XWayland in a
// Wayland session).
#include <memory>

#include "ixel/desktop.hpp"

namespace ixel::gtk {

class GtkHost final : public Desktop {
public:
    // Opens the display (always X11) and builds the parts in one direction;
    // see start_desktop.
    static Result<std::unique_ptr<GtkHost>> start(const HostInputs& inputs);

    ~GtkHost() override;
    GtkHost(const GtkHost&) = delete;
    GtkHost& operator=(const GtkHost&) = delete;

    Shell& shell() override;
    void set_callbacks(HostCallbacks callbacks) override;
    Result<void> create_windows() override;
    void listen(std::string_view event, std::function<void(const nlohmann::json& payload)> listener) override;
    Result<void> enable_autostart() override;
    Result<void> bind_show_shortcut(const ShowShortcut& shortcut) override;
    void hide_page_while_unseen(std::string_view label) override;
    Result<void> show_tray(std::string_view tooltip, std::span<const TrayMenuItem> items,
                           std::string no_host_notice) override;
    int run(std::function<void()> once_running) override;

private:
    struct Parts;
    explicit GtkHost(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace ixel::gtk
