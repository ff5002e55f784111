/*
 * Works out where the panel, the HUD and the popup go on screen. scale_constant turns logical
 * constants into whole pixels, the sums then run in 64 bits, and narrow brings the results back to
 * 32. With a known monitor, the panel and HUD go above the bubble if the top margin allows it and
 * below it otherwise, and clamp_to_monitor has the last word. Without a monitor they go above,
 * unclamped. The popup is centred on the panel and goes through the same clamp with no margin.
 */
#include "ixel/placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ixel {
namespace {

using Wide = std::int64_t;

constexpr Wide kMin = std::numeric_limits<std::int32_t>::min();
constexpr Wide kMax = std::numeric_limits<std::int32_t>::max();

// Saturates, because a sum of several 32-bit values can leave the 32-bit range and a plain cast
// would wrap it to a far-off position.
std::int32_t narrow(Wide v) { return static_cast<std::int32_t>(std::clamp(v, kMin, kMax)); }

// The larger of the two bounds wins, so a monitor smaller than the window plus
// two margins pins the window to the low edge plus the margin.
Wide hold_within(Wide v, Wide low, Wide high) { return std::clamp(v, low, std::max(low, high)); }

struct Box {
    Wide width;
    Wide height;
    Wide margin;
};

// Holds a candidate top-left within the monitor with the margin on every side.
Position clamp_to_monitor(Wide x, Wide y, const Box& box, const Monitor& m) {
    const Wide mx = m.position.x, my = m.position.y;
    const Wide mw = m.size.width, mh = m.size.height;
    const Wide low_x = mx + box.margin;
    const Wide low_y = my + box.margin;
    // With a monitor at x 0 that is 1920 wide, a box 400 wide and a margin of 10, x is held to
    // 10..1510.
    return {narrow(hold_within(x, low_x, mx + mw - box.width - box.margin)),
            narrow(hold_within(y, low_y, my + mh - box.height - box.margin))};
}

}  // namespace

std::int32_t scale_constant(double logical, double scale) {
    const double product = logical * scale;
    // NaN would fail both range checks below and reach the cast, which is undefined for it.
    if (std::isnan(product)) return 0;
    // Every double in (-2^31 - 1, 2^31) truncates into range; outside it, saturate.
    if (product >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
    if (product <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
    // The cast drops the fraction: 10 at scale 1.25 is 12.5 and gives 12.
    return static_cast<std::int32_t>(product);
}

Position place_panel(Position bubble, std::uint32_t bubble_height,
                     const std::optional<Monitor>& monitor, double scale,
                     std::optional<Size> outer) {
    const Size frame = outer.value_or(Size{});
    const Wide gap = scale_constant(kPanelGap, scale);
    // The larger of the nominal and the real outer size counts, so a frame that outgrew the
    // constant still clears the bubble.
    const Wide height = std::max<Wide>(scale_constant(kPanelHeight, scale), frame.height);
    const Wide width = std::max<Wide>(scale_constant(kPanelWidth, scale), frame.width);
    const Wide margin = scale_constant(kPanelMargin, scale);

    const Wide bx = bubble.x, by = bubble.y;
    const Wide above = by - gap - height;
    if (!monitor) return {narrow(bx), narrow(above)};

    // For a bubble at y 100 and 64 high, a gap of 10 and a panel 300 high, above is -210; on a
    // monitor starting at y 0 the panel goes to 174 instead.
    const Wide top = above >= monitor->position.y + margin
                         ? above
                         : by + static_cast<Wide>(bubble_height) + gap;
    return clamp_to_monitor(bx, top, {width, height, margin}, *monitor);
}

Position place_hud(Position bubble, const std::optional<Monitor>& monitor, double scale) {
    const Wide width = scale_constant(kHudWidth, scale);
    const Wide height = scale_constant(kHudHeight, scale);
    const Wide gap = scale_constant(kHudGap, scale);
    const Wide centre = scale_constant(kHudCentreOffset, scale);
    const Wide margin = scale_constant(kHudMargin, scale);
    const Wide below = scale_constant(kHudBelowOffset, scale);

    const Wide bx = bubble.x, by = bubble.y;
    const Wide x = bx + centre - width / 2;  // integer halving truncates toward zero
    const Wide above = by - height - gap;
    if (!monitor) return {narrow(x), narrow(above)};

    // No bubble height is passed in, so the lower place is a fixed scaled offset from the bubble's
    // top.
    const Wide top = above >= monitor->position.y + margin ? above : by + below;
    return clamp_to_monitor(x, top, {width, height, margin}, *monitor);
}

Frame place_popup(std::optional<Size> requested, const Frame& panel, const Frame& area) {
    // A zero in either dimension discards the whole request: 800 by 0 gives the default size, not
    // 800 by the default height.
    const Size wanted = requested && requested->width > 0 && requested->height > 0 ? *requested : kPopupDefaultSize;
    const Size size{std::min(wanted.width, area.size.width), std::min(wanted.height, area.size.height)};
    // Widened before subtracting, so a popup larger than the panel gets a negative offset: 600
    // over 400 starts 100 to the left.
    const Wide x = Wide{panel.position.x} + (Wide{panel.size.width} - Wide{size.width}) / 2;
    const Wide y = Wide{panel.position.y} + (Wide{panel.size.height} - Wide{size.height}) / 2;
    const Monitor bounds{.name = {}, .position = area.position, .size = area.size};
    return {clamp_to_monitor(x, y, {size.width, size.height, 0}, bounds), size};
}

}  // namespace ixel
