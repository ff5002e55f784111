#pragma once
// Start at log-in through a per-user XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<name>.desktop). "Enabled" means the entry
// exists and is not switched off (Hidden=true or
// X-GNOME-Autostart-enabled=false).
#include <optional>
#include <string>

namespace ixel::gtk {

class Autostart {
public:
    // `name`: the entry's name (the product name); `executable`: absolute
    // path of the program, started with no arguments.
    Autostart(std::string name, std::string executable);

    std::optional<bool> is_enabled() const;  // nullopt when it cannot be read
    bool enable() const;
    bool disable() const;
    std::string entry_path() const;

private:
    std::string name_;
    std::string executable_;
};

// The absolute path of the running executable (/proc/self/exe), if known.
std::optional<std::string> own_executable_path();

}  // namespace ixel::gtk
