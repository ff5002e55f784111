#pragma once
// Start at log-in through the per-user Run value
// (HKCU\Software\Microsoft\Windows\CurrentVersion\Run): the value named
// after the product holds the program's own path, quoted, with no
// arguments. "Enabled" means the value exists and the user has not switched
// it off in the system's start-up settings, which Windows records beside it
// under Explorer\StartupApproved\Run (an odd first byte: off).
#include <optional>
#include <string>
#include <string_view>

#include "ixel/builtins/platform.hpp"
#include "ixel/result.hpp"

namespace ixel::win32 {

// Also the built-in operations' start at log-in.
class RunAtLogIn final : public StartAtLogin {
public:
    // `name`: the value's name (the product name); `command`: what it starts.
    RunAtLogIn(std::string_view name, std::wstring command);

    std::optional<bool> is_enabled() const override;  // nullopt when it cannot be read
    // Writes the value and clears a switch-off; each failure names the
    // value and the system's error.
    Result<void> enable() const override;
    Result<void> disable() const override;

private:
    std::string name_;
    std::wstring wide_name_;
    std::wstring command_;
};

// The running program's own path, quoted for a command line; empty when
// Windows cannot say.
std::wstring own_command();

}  // namespace ixel::win32
