#pragma once
// Keeps the bubble, and the panel and HUD shown beside it, where a monitor
// shows them: after the monitors change (one added, removed, moved or
// resized) and after a move of the bubble ends. The rules are those of
// monitor_layout.hpp; this reads the windows and the monitors and moves the
// windows. Every failed read leaves the windows where they are.
#include "ixel/app.hpp"

namespace ixel {

// The monitor the bubble is on by the straddling rule, over the desktop's
// monitor list; the shell's own answer when it lists none.
MonitorLookup bubble_monitor(Shell& shell);

// Notes where the bubble is, unless a move has been noted already: the place
// a stranding drag goes back to. Called once the windows exist.
void note_bubble_home(App& app);

// The monitors changed: the bubble goes back where return_place says, and a
// shown panel or HUD is placed again beside it when the bubble moved or no
// monitor shows it wholly any more (a maximized panel is the desktop's).
void keep_on_screen_after_monitor_change(App& app);

// A move of the bubble ended. The first one is only noted (nothing moves the
// bubble from its start place); after that, a bubble whose centre no monitor
// shows goes back to where it was before, or where return_place says when
// that place is gone too.
void keep_on_screen_after_bubble_move(App& app);

}  // namespace ixel
