#include "embedded_pictures.hpp"

// Each picture's bytes run from its symbol to the matching _end symbol
// (embed.S.in).
extern "C" const std::uint8_t ixel_window_icon_rgba[];
extern "C" const std::uint8_t ixel_bubble_first_frame_1x[];
extern "C" const std::uint8_t ixel_bubble_first_frame_1x_end[];
extern "C" const std::uint8_t ixel_bubble_first_frame_2x[];
extern "C" const std::uint8_t ixel_bubble_first_frame_2x_end[];

namespace ixel {
std::span<const std::uint8_t, kWindowIconBytes> window_icon_rgba() {
    return std::span<const std::uint8_t, kWindowIconBytes>(ixel_window_icon_rgba, kWindowIconBytes);
}

FirstFrame bubble_first_frame() {
    return FirstFrame{{ixel_bubble_first_frame_1x, ixel_bubble_first_frame_1x_end},
                      {ixel_bubble_first_frame_2x, ixel_bubble_first_frame_2x_end}};
}
}  // namespace ixel
