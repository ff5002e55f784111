#pragma once
// System-wide keyboard shortcuts through passive key grabs on the X server's
// root window, by physical key, whatever NumLock and CapsLock are. A held key
// gives one press (detectable auto-repeat). Handlers run on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ixel::gtk {

enum class ShortcutState { pressed, released };
using ShortcutHandler = std::function<void(std::string_view accelerator, ShortcutState state)>;

class GlobalShortcuts {
public:
    GlobalShortcuts();  // empty: nothing registered
    ~GlobalShortcuts();
    GlobalShortcuts(const GlobalShortcuts&) = delete;
    GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

    // Connects to the display's key events; an error text on failure.
    std::optional<std::string> initialise();

    // Accelerators such as "Control+Shift+J" / "Ctrl+Shift+J". An error text
    // when the accelerator is invalid or another client holds the keys.
    std::optional<std::string> register_shortcut(std::string_view accelerator, ShortcutHandler handler);
    std::optional<std::string> unregister_shortcut(std::string_view accelerator);
    bool is_registered(std::string_view accelerator) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ixel::gtk
