#pragma once
// The HUD: the program's layered window (window/layered_window), also
// click-through (no pixel takes the mouse; clicks reach the window below)
// and never focused, placed beside the bubble by the core's HUD placement on
// the bubble's monitor.
#include <windows.h>

#include "ixel/geometry.hpp"
#include "ixel/result.hpp"
#include "ixel/settings.hpp"
#include "system/unique_handles.hpp"
#include "window/still_picture.hpp"

namespace ixel::win32 {

// The HUD's top-left in physical pixels for a bubble at `bubble` (physical),
// on the monitor holding the bubble at that monitor's scale.
Position hud_position(Position bubble);

// Shows the HUD window with `picture` (its size at the bubble monitor's
// scale) at hud_position(bubble).
Result<UniqueWindow> show_hud_window(const WindowSettings& hud, Position bubble, const StillPicture& picture);

}  // namespace ixel::win32
