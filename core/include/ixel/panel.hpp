#pragma once
// Switching between the bubble and the panel: bring the panel up beside the
// bubble, or put it away and bring the bubble back. Called from the bubble's
// click command, the tray's "show" item and the global shortcut.
#include "ixel/app.hpp"

namespace ixel {

// Puts the panel away when it is visible and not minimized; brings it up
// otherwise (a failed query counts as "no"). No panel window: nothing happens.
void toggle_panel(App& app);

// Hides the panel, shows the bubble (each if it exists) and sends
// `ixel-listen` true.
void put_away_panel(App& app);

// Places the panel beside the bubble, hides the bubble, then unminimizes,
// shows and focuses the panel and sends `ixel-listen` false. No panel window:
// nothing happens. A failed read of the bubble's geometry skips only the move.
void bring_up_panel(App& app);

}  // namespace ixel
