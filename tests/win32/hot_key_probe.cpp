// The show shortcut on its own, for tests/windows/hot-key.sh: a plain window
// that registers the core's show shortcut as the Win32 desktop does
// (HotKeyRegistration) and prints "bound", then "pressed" for each
// WM_HOTKEY. When another program holds the keys it ends as the program's
// setup step does: the report after "Failed to setup app: " and status 3.
#include <windows.h>

#include <cstdio>

#include "fatal.hpp"
#include "ixel/show_shortcut.hpp"
#include "shortcut/hot_key.hpp"

int main() {
    constexpr int kShowId = 1;
    HWND window = CreateWindowExW(0, L"STATIC", L"ixel hot key probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                  200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    auto bound = ixel::win32::HotKeyRegistration::register_keys(window, kShowId, ixel::kShowShortcut);
    if (!bound) ixel::fatal("Failed to setup app: ", bound.error().message);
    std::printf("bound\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_HOTKEY && message.wParam == kShowId) {
            std::printf("pressed\n");
            std::fflush(stdout);
        }
        DispatchMessageW(&message);
    }
    return 0;
}
