// The tray icon on its own, for tests/windows/tray-icon.sh: the compiled-in
// icon with the program's tooltip (the product's name) and the core's menu, shown as the Win32 desktop does
// (TrayIcon). Prints "shown" once it is up and "item <id>" for each choice.
#include <windows.h>

#include <cstdio>
#include <string>

#include "embedded_pictures.hpp"
#include "ixel/tray_menu.hpp"
#include "settings.hpp"
#include "tray/tray_icon.hpp"

int main() {
    auto tray = ixel::win32::TrayIcon::show(
        {ixel::app_settings().product_name, ixel::kTrayMenu, ixel::window_icon_rgba(), static_cast<int>(ixel::kWindowIconSide),
         ixel::no_tray_notice()},
        [](std::string_view id) {
            std::printf("item %s\n", std::string(id).c_str());
            std::fflush(stdout);
        });
    if (!tray) {
        std::fprintf(stderr, "%s\n", tray.error().message.c_str());
        return 1;
    }
    std::printf("shown\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
