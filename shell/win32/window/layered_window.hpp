#pragma once
// The program's see-through windows (the bubble, the HUD): a layered window
// with per-pixel alpha (UpdateLayeredWindow), topmost, a tool window (no
// taskbar entry), never activated; clicks on its transparent pixels pass to
// what lies below, and on every pixel when it is click-through.
#include <windows.h>

#include <string_view>

#include "ixel/result.hpp"
#include "system/unique_handles.hpp"
#include "window/still_picture.hpp"

namespace ixel::win32 {

struct LayeredWindow {
    std::string_view title;
    POINT position{};  // physical pixels
    StillPicture picture;
    bool click_through = false;  // WS_EX_TRANSPARENT: no pixel takes the mouse
    bool shown = true;           // false: made with its picture, left hidden
};

// The error of a see-through window's step Windows refused, with
// GetLastError's code.
Error windows_error(std::string_view title, std::string_view step);

// Makes the window with its picture and shows it (when `shown`) without
// activating it; an Error naming the step Windows refused.
Result<UniqueWindow> show_layered_window(const LayeredWindow& window);

}  // namespace ixel::win32
