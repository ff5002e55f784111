// The HUD window on its own, for tests/windows/hud-window.sh: an ordinary
// window ("ixel below the hud") that reports each click it gets, then the
// HUD over it as the Win32 desktop shows it (show_hud_window beside the
// compiled-in bubble, one opaque colour so no pixel is transparent). Prints
// "shown X Y W H" (the HUD's rectangle) once up, then "clicked below" for
// each click the window below gets, with whether the HUD became the
// foreground window, or "clicked the hud" for each the HUD gets. With the
// argument "solid" the same window is shown without click-through, so the
// script can tell that its clicks are caught.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ixel/placement.hpp"
#include "ixel/settings.hpp"
#include "settings.hpp"
#include "system/window_class.hpp"
#include "window/hud_window.hpp"
#include "window/layered_window.hpp"
#include "window/monitor_read.hpp"
#include "window/still_window.hpp"

namespace {

HWND hud = nullptr;
WNDPROC hud_procedure = nullptr;

LRESULT CALLBACK hud_watch(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_LBUTTONDOWN) {
        std::printf("clicked the hud\n");
        std::fflush(stdout);
    }
    return CallWindowProcW(hud_procedure, window, message, w, l);
}

LRESULT CALLBACK below_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_LBUTTONDOWN) {
        std::printf("clicked below, hud foreground: %s\n", GetForegroundWindow() == hud ? "yes" : "no");
        std::fflush(stdout);
    }
    return DefWindowProcW(window, message, w, l);
}

const ixel::WindowSettings* window_named(std::string_view label) {
    for (const ixel::WindowSettings& window : ixel::app_settings().windows) {
        if (window.label == label) return &window;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    ixel::win32::become_per_monitor_dpi_aware();
    const bool solid = argc > 1 && std::strcmp(argv[1], "solid") == 0;
    const ixel::WindowSettings* bubble = window_named(ixel::kBubble);
    const ixel::WindowSettings* hud_settings = window_named(ixel::kHud);
    if (bubble == nullptr || hud_settings == nullptr || !bubble->position) {
        std::fprintf(stderr, "no placed bubble or no HUD in the settings\n");
        return 1;
    }
    const double scale = ixel::win32::primary_scale();
    const ixel::Position at_bubble{ixel::scale_constant(bubble->position->x, scale),
                                   ixel::scale_constant(bubble->position->y, scale)};

    // The window below: wider and taller than the HUD on every side.
    const int width = ixel::scale_constant(hud_settings->size.width, scale);
    const int height = ixel::scale_constant(hud_settings->size.height, scale);
    const ixel::Position at_hud = ixel::win32::hud_position(at_bubble);
    ixel::win32::register_window_class(L"IxelBelowTheHud", below_procedure);
    const ixel::win32::UniqueWindow below(CreateWindowExW(
        0, L"IxelBelowTheHud", L"ixel below the hud", WS_POPUP | WS_VISIBLE, at_hud.x - 50, at_hud.y - 50,
        width + 100, height + 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));

    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {0x20, 0x60, 0xc0, 0xff});
    const ixel::win32::StillPicture picture{rgba, width, height};
    auto shown = solid ? ixel::win32::show_layered_window({.title = hud_settings->title,
                                                           .position = POINT{at_hud.x, at_hud.y},
                                                           .picture = picture,
                                                           .click_through = false})
                       : ixel::win32::show_hud_window(*hud_settings, at_bubble, picture);
    if (!below || !shown) {
        std::fprintf(stderr, "%s\n", shown ? "the window below was refused" : shown.error().message.c_str());
        return 1;
    }
    hud = shown->get();
    hud_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hud, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hud_watch)));
    RECT rect{};
    GetWindowRect(hud, &rect);
    std::printf("shown %ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
