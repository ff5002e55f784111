#pragma once
// Start at log-in through a per-user XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<name>.desktop). "Enabled" means the entry
// exists and is not switched off (Hidden=true or
// X-GNOME-Autostart-enabled=false).
#include <optional>
#include <string>

#include "ixel/builtins/platform.hpp"
#include "ixel/result.hpp"

namespace ixel::gtk {

class Autostart final : public StartAtLogin {
public:
    // `name`: the entry's name (the product name); `executable`: absolute
    // path of the program, started with no arguments.
    Autostart(std::string name, std::string executable);

    std::optional<bool> is_enabled() const override;  // nullopt when it cannot be read
    // Each failure says what could not be done and the system's reason.
    Result<void> enable() const override;
    Result<void> disable() const override;
    std::string entry_path() const;

private:
    std::string name_;
    std::string executable_;
};

}  // namespace ixel::gtk
