#pragma once
// The reaction to the native events of the panel window: a close only puts
// the panel away, and each resize derives always-on-top and minimizable from
// whether the panel is maximized. Other windows' events are left alone.
#include <string_view>

#include "ixel/app.hpp"

namespace ixel {

// Handles `event` of the window labelled `label`. Returns true when the
// platform must cancel the window's close (only for the panel's close request).
bool handle_window_event(App& app, std::string_view label, WindowEvent event);

}  // namespace ixel
