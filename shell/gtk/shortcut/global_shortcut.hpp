#pragma once
// System-wide keyboard shortcuts through passive key grabs on the X server's
// root window, by physical key, whatever NumLock and CapsLock are. A held key
// gives one press (detectable auto-repeat). Handlers run on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ixel/builtins/platform.hpp"
#include "ixel/result.hpp"

namespace ixel::gtk {

class GlobalShortcuts final : public ShortcutRegistry {
public:
    GlobalShortcuts();  // empty: nothing registered
    ~GlobalShortcuts();
    GlobalShortcuts(const GlobalShortcuts&) = delete;
    GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

    // Connects to the display's key events.
    Result<void> initialise();

    // Accelerators such as "Control+Shift+J" / "Ctrl+Shift+J". Fails when
    // the accelerator is invalid or another client holds the keys.
    Result<void> register_shortcut(std::string_view accelerator, ShortcutHandler handler) override;
    // Fails when the accelerator is invalid or not registered.
    Result<void> unregister_shortcut(std::string_view accelerator) override;
    bool is_registered(std::string_view accelerator) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ixel::gtk
