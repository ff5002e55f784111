#pragma once
// Switching between the bubble and the panel: bring the panel up beside the
// bubble, or put it away and bring the bubble back. Called from the bubble's
// click command, the tray's "show" item and the global shortcut.
#include <optional>

#include "ixel/app.hpp"

namespace ixel {

// The panel counts as hidden when it is not visible or it is minimized; a
// failed (or skipped) query counts as "no".
bool counts_as_hidden(std::optional<bool> visible, std::optional<bool> minimized);

// True when there is no panel or it counts as hidden. Both queries are made.
bool is_panel_hidden(App& app);

// Brings the panel up when it counts as hidden, puts it away otherwise; the
// minimized state is only asked of a visible panel. No panel window: nothing
// happens.
void toggle_panel(App& app);

// Hides the panel, shows the bubble (each if it exists) and sends
// `ixel-listen` true.
void put_away_panel(App& app);

// Places the panel beside the bubble, hides the bubble, then unminimizes,
// shows and focuses the panel and sends `ixel-listen` false. No panel window:
// nothing happens. A failed read of the bubble's geometry skips only the move.
void bring_up_panel(App& app);

// Moves the panel beside the bubble by place_panel, on the bubble's monitor
// (keep_on_screen.hpp), clamped by the panel's outer size as the desktop
// reads it (its frame included, once the desktop knows it). Any failed read
// of the bubble's geometry leaves the panel where it was; a failed scale
// read counts as 1.0.
void place_panel_beside_bubble(Shell& shell);

// The panel's frame became known or changed: a shown panel that is not
// maximized is placed beside the bubble again, so its outer edge keeps the
// margin. Nothing without a panel or a bubble.
void place_shown_panel_again(App& app);

// A request from outside to see the program (a second launch, the desktop's
// launcher): brings the panel up when it counts as hidden; a panel already
// up is focused where it stands, which raises it.
void present_panel(App& app);

}  // namespace ixel
