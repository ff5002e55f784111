#include "window/still_picture.hpp"

#include <cstddef>

namespace ixel::win32 {

StillPicture still_for_scale(const FirstFrame& frame, LogicalSize size, double scale) {
    const int factor = scale >= 2.0 ? 2 : 1;
    return StillPicture{
        .rgba = factor == 2 ? frame.scale_2 : frame.scale_1,
        .width = static_cast<int>(size.width) * factor,
        .height = static_cast<int>(size.height) * factor,
    };
}

std::vector<std::uint8_t> premultiplied_bgra(std::span<const std::uint8_t> rgba) {
    std::vector<std::uint8_t> bgra(rgba.size() - rgba.size() % 4);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned alpha = rgba[i + 3];
        // Rounded: x * a / 255 for x, a in 0..255.
        const auto times_alpha = [alpha](unsigned value) {
            const unsigned product = value * alpha + 128;
            return static_cast<std::uint8_t>((product + (product >> 8)) >> 8);
        };
        bgra[i + 0] = times_alpha(rgba[i + 2]);
        bgra[i + 1] = times_alpha(rgba[i + 1]);
        bgra[i + 2] = times_alpha(rgba[i + 0]);
        bgra[i + 3] = static_cast<std::uint8_t>(alpha);
    }
    return bgra;
}

}  // namespace ixel::win32
