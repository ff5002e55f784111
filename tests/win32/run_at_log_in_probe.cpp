// Start at log-in on its own, for tests/windows/run-at-log-in.sh: the Win32
// desktop's Run value under the product's name, pointing at this probe.
//   enable | disable   prints nothing, or the error and status 1
//   query              prints "enabled", "disabled" or "unreadable"
#include <cstdio>
#include <string_view>

#include "desktop/run_at_log_in.hpp"
#include "settings.hpp"

int main(int argc, char** argv) {
    const ixel::win32::RunAtLogIn entry(ixel::app_settings().product_name, ixel::win32::own_command());
    const std::string_view action = argc > 1 ? argv[1] : "";
    if (action == "query") {
        const auto enabled = entry.is_enabled();
        std::printf("%s\n", !enabled ? "unreadable" : *enabled ? "enabled" : "disabled");
        return 0;
    }
    if (action != "enable" && action != "disable") {
        std::fprintf(stderr, "usage: %s enable|disable|query\n", argv[0]);
        return 2;
    }
    const auto done = action == "enable" ? entry.enable() : entry.disable();
    if (!done) {
        std::fprintf(stderr, "%s\n", done.error().message.c_str());
        return 1;
    }
    return 0;
}
