#pragma once
// The reaction to the native window events, one row per window and event:
// the panel's close only puts it away, each of its resizes derives
// always-on-top and minimizable from whether it is maximized, and its frame
// becoming known places a shown panel again; the bubble's ended moves and the
// monitors' changes keep it, and what is shown beside it, where a monitor
// shows them (keep_on_screen.hpp). Other events are left alone.
#include <string_view>

#include "ixel/app.hpp"

namespace ixel {

// Handles `event` of the window labelled `label`. Returns true when the
// platform must cancel the window's close (only for the panel's close request).
bool handle_window_event(App& app, std::string_view label, WindowEvent event);

}  // namespace ixel
