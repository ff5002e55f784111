#pragma once
// A see-through window's still first frame, shown before its page exists, in
// the program's layered window (window/layered_window): per-pixel alpha,
// topmost, no taskbar entry, never activated, clicks on its transparent
// pixels passing to what lies below.
#include <windows.h>

#include "ixel/result.hpp"
#include "ixel/settings.hpp"
#include "system/unique_handles.hpp"

namespace ixel::win32 {

// Makes the process's pixels physical on every monitor, so the core's
// geometry holds: the first call of the program's desktop.
void become_per_monitor_dpi_aware();

// Shows `settings`' first frame at its position, scaled by the primary
// monitor's DPI; an Error when the window has no first frame or Windows
// refuses a step.
Result<UniqueWindow> show_still_window(const WindowSettings& settings);

}  // namespace ixel::win32
