#pragma once
// Where the panel and the HUD go beside the bubble. Pure functions over
// physical-pixel geometry; the callers read the windows and move them.
//
// Geometry is physical pixels with 32-bit signed positions. The sums and
// differences are done in 64 bits, so no intermediate value can overflow, and
// the result is narrowed to 32 bits by saturation. Whenever 32-bit arithmetic
// would not overflow the result is exactly the 32-bit one; the only difference
// is that an out-of-range result sticks at the nearest limit instead of
// wrapping around to the other side of the screen space.
#include <cstdint>
#include <optional>

#include "ixel/geometry.hpp"

namespace ixel {

// Logical-pixel constants of the panel placement.
inline constexpr double kPanelGap = 12;      // between bubble and panel
inline constexpr double kPanelWidth = 420;   // the panel's width (its window setting too)
inline constexpr double kPanelHeight = 700;  // the panel's height (its window setting too)
inline constexpr double kPanelMargin = 8;    // kept to every monitor edge

// Logical-pixel constants of the HUD placement.
inline constexpr double kHudWidth = 380;         // the HUD's width (its window setting too)
inline constexpr double kHudHeight = 132;        // the HUD's height (its window setting too)
inline constexpr double kHudGap = 14;            // HUD bottom to bubble top, when above
inline constexpr double kHudCentreOffset = 36;   // bubble left edge to the HUD's centre
inline constexpr double kHudBelowOffset = 84;    // bubble top to HUD top, when below
inline constexpr double kHudMargin = 8;          // kept to every monitor edge

// A logical constant in physical pixels: logical x scale, truncated toward
// zero, saturated at the 32-bit limits, 0 when the product is not a number.
std::int32_t scale_constant(double logical, double scale);

// The panel's outer top-left: above the bubble (left edges aligned) when its
// top stays a margin inside the monitor, otherwise below it; then held inside
// the monitor with the margin on every side. With no known monitor the panel
// goes above the bubble unclamped.
//
// The panel's size is its configured size scaled, or in each direction its
// outer size where that is larger (the frame the desktop draws around it, or
// a size the user gave it), so the whole window keeps the margin.
Position place_panel(Position bubble, std::uint32_t bubble_height,
                     const std::optional<Monitor>& monitor, double scale,
                     std::optional<Size> outer = std::nullopt);

// The HUD's outer top-left: centred on a fixed point right of the bubble's
// left edge, above the bubble when there is room, otherwise a fixed distance
// below the bubble's top; held inside the monitor like the panel.
Position place_hud(Position bubble, const std::optional<Monitor>& monitor, double scale);

// A pop-up's size when its page names none, logical pixels.
inline constexpr Size kPopupDefaultSize{500, 600};

struct Frame {
    Position position;
    Size size;
    friend bool operator==(const Frame&, const Frame&) = default;
};

// A pop-up over the panel: the size its page asked for (kPopupDefaultSize
// when it named none), cut to the area; centred over the panel's frame; then
// held inside the area. Every value in one unit (the caller's).
Frame place_popup(std::optional<Size> requested, const Frame& panel, const Frame& area);

}  // namespace ixel
