#pragma once
// The see-through windows (the bubble, the HUD) when their pages are drawn
// by DirectComposition: a window without a redirection bitmap, so nothing
// but its composition's visual shows and the page's clear pixels show what
// lies below; topmost, a tool window (no taskbar entry), never activated.
// Unlike the layered window it takes the mouse over its whole rectangle,
// clear pixels included; a click-through one (the HUD) is also layered and
// transparent to the mouse, at full opacity, so no pixel takes it.
#include <windows.h>

#include <string_view>

#include "ixel/result.hpp"
#include "system/unique_handles.hpp"

namespace ixel::win32 {

struct CompositedWindow {
    std::string_view title;
    POINT position{};  // physical pixels
    SIZE size{};       // physical pixels
    bool click_through = false;
    bool shown = true;  // false: made, left hidden
};

// Makes the window and shows it (when `shown`) without activating it; an
// Error naming the step Windows refused.
Result<UniqueWindow> make_composited_window(const CompositedWindow& window);

}  // namespace ixel::win32
