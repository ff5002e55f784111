#pragma once
// Showing and hiding the caption HUD beside the bubble. The captions travel
// from the dashboard to the HUD page directly; the host only places the window.
#include "ixel/app.hpp"

namespace ixel {

// Moves the HUD beside the bubble, on the bubble's monitor
// (keep_on_screen.hpp); a failed read of the bubble's position or monitor
// leaves it where it was, a failed scale read counts as 1.0.
void place_hud_beside_bubble(Shell& shell);

// false: hides the HUD and touches nothing else. true: places the HUD beside
// the bubble (when the bubble and its position and monitor can be read) and
// shows it without focus. No HUD window: nothing. Safe from any thread.
void set_hud(App& app, bool visible);

}  // namespace ixel
