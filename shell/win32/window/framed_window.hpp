#pragma once
// An ordinary top-level window from its settings (the panel): its title, its
// frame and buttons as the settings allow them, the program's icon, its size
// in logical pixels at the primary monitor's scale, made hidden. The minimum size is kept by
// framed_minimum_size on WM_GETMINMAXINFO.
#include <windows.h>

#include "ixel/result.hpp"
#include "ixel/settings.hpp"
#include "system/unique_handles.hpp"

namespace ixel::win32 {

// `procedure` answers the window's messages.
Result<UniqueWindow> make_framed_window(const WindowSettings& settings, WNDPROC procedure);

// The smallest outer size of the window for its minimum client size, at its
// present DPI; nullopt when the settings give no minimum.
std::optional<POINT> framed_minimum_size(HWND window, const WindowSettings& settings);

// Gives the window the program's icons at the sizes for its present DPI
// (at creation and when its DPI changes).
void set_window_icons(HWND window);

// The outer size for a client size in physical pixels, with the window's
// frame at its present DPI.
SIZE outer_for_client(HWND window, SIZE client);

}  // namespace ixel::win32
