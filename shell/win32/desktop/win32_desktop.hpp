#pragma once
// The Windows desktop: the window table, the engine's environment, the tray
// icon, the hot key, start at log-in and the running copy's activation
// window, built in one direction at start and handed to the application as
// its Desktop. Everything runs on the thread that started it, which runs the
// message loop.
#include <memory>

#include "ixel/desktop.hpp"

namespace ixel::win32 {

class Win32Desktop final : public Desktop {
public:
    // The runtime found, the environment created (the loop runs until the
    // engine has made it), the first copy's activation window opened.
    static Result<std::unique_ptr<Win32Desktop>> start(const HostInputs& inputs);
    ~Win32Desktop() override;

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

    struct Parts;

private:
    explicit Win32Desktop(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace ixel::win32
