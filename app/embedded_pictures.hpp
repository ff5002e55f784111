#pragma once
#include <cstdint>
#include <span>

#include "ixel/settings.hpp"

namespace ixel {
// The compiled-in 32 x 32 RGBA window icon (icons/window-icon-32x32.rgba).
std::span<const std::uint8_t, kWindowIconBytes> window_icon_rgba();
// The bubble's still first frame at scale 1 and 2
// (icons/bubble-first-frame-72x72.rgba and -144x144.rgba).
FirstFrame bubble_first_frame();
}  // namespace ixel
