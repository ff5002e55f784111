#pragma once
#include <cstdint>
#include <span>

#include "ixel/settings.hpp"

namespace ixel {
// The compiled-in 32 x 32 RGBA window icon (icons/window-icon-32x32.rgba).
std::span<const std::uint8_t, kWindowIconBytes> window_icon_rgba();
}  // namespace ixel
