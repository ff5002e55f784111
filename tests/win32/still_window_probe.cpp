// The bubble's still window on its own, for tests/windows/bubble-window.sh:
// shows the compiled-in bubble's first frame as the Win32 desktop does
// (per-monitor DPI aware, then show_still_window) and keeps it up until the
// process is ended. Prints "shown" once the window is up.
#include <windows.h>

#include <cstdio>

#include "ixel/settings.hpp"
#include "settings.hpp"
#include "window/still_window.hpp"

int main() {
    ixel::win32::become_per_monitor_dpi_aware();
    const ixel::WindowSettings* bubble = nullptr;
    for (const ixel::WindowSettings& window : ixel::app_settings().windows) {
        if (window.label == ixel::kBubble) bubble = &window;
    }
    if (bubble == nullptr) {
        std::fprintf(stderr, "no bubble window in the settings\n");
        return 1;
    }
    auto window = ixel::win32::show_still_window(*bubble);
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().message.c_str());
        return 1;
    }
    std::printf("shown\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
