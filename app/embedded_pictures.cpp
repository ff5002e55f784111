#include "window_icon.hpp"

extern "C" const std::uint8_t ixel_window_icon_rgba[];

namespace ixel {
std::span<const std::uint8_t, kWindowIconBytes> window_icon_rgba() {
    return std::span<const std::uint8_t, kWindowIconBytes>(ixel_window_icon_rgba, kWindowIconBytes);
}
}  // namespace ixel
