#pragma once
// A window's still first frame as a layered window shows it: the picture for
// the monitor's scale and its pixels in the bitmap form Windows composes with
// per-pixel alpha (premultiplied BGRA, top row first). Plain C++.
#include <cstdint>
#include <span>
#include <vector>

#include "ixel/settings.hpp"

namespace ixel::win32 {

struct StillPicture {
    std::span<const std::uint8_t> rgba;  // straight-alpha RGBA
    int width = 0;
    int height = 0;
};

// The scale-2 picture from a scale of 2 up, the scale-1 picture below; each
// at its own size (the window's logical size times 1 or 2).
StillPicture still_for_scale(const FirstFrame& frame, LogicalSize size, double scale);

// Straight-alpha RGBA to premultiplied BGRA, pixel by pixel.
std::vector<std::uint8_t> premultiplied_bgra(std::span<const std::uint8_t> rgba);

}  // namespace ixel::win32
