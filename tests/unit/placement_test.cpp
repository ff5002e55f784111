/*
 * Table tests for the arithmetic that turns a bubble position, a monitor and a scale into the
 * top-left corner of the panel or the HUD. Both placements try the spot above the bubble first, go
 * below it when that would cross the monitor's top margin, and then clamp, with the left and top
 * margins winning on a monitor too small for both sides. Their distances follow the rounding and
 * saturation rules checked for scale_constant. Without a monitor the spot above is kept unclamped.
 */
#include "ixel/placement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ixel {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ScaleCase {
    double logical;
    double scale;
    std::int32_t expected;
};

// Converting NaN or an out-of-range double to an integer is undefined in C++, so such products
// have to be settled before the cast. 2147483647.9 lies past kMax yet truncates to it, and
// -2147483648.9 likewise gives kMin.
TEST(ScaleConstant, TruncatesTowardZeroSaturatesAndMapsNaNToZero) {
    const std::vector<ScaleCase> cases{
        {12, 1.0, 12},
        // The scale-1.25 constants of both placements.
        {12, 1.25, 15},
        {700, 1.25, 875},
        {420, 1.25, 525},
        {8, 1.25, 10},
        {14, 1.25, 17},  // 17.5
        {380, 1.25, 475},
        {132, 1.25, 165},
        {36, 1.25, 45},
        {84, 1.25, 105},
        {12, 1.5, 18},
        {-7, 1.5, -10},  // -10.5 truncates toward zero, not down
        {1, 2147483647.9, kMax},
        {1, 2147483648.0, kMax},
        {1, 1e300, kMax},
        {1, kInf, kMax},
        {1, -2147483648.9, kMin},
        {1, -2147483649.0, kMin},
        {1, -1e300, kMin},
        {1, -kInf, kMin},
        {1, kNaN, 0},
        {0, kInf, 0},  // 0 x inf is not a number
        {12, 0.0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scale_constant(c.logical, c.scale), c.expected)
            << c.logical << " x " << c.scale;
    }
}

// The last field stays 1.0 even for the rows placed at 1.25, so their expected numbers come from
// the scale argument alone.
Monitor monitor(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) {
    return Monitor{"m", {x, y}, {w, h}, 1.0};
}

const Monitor kFullHd = monitor(0, 0, 1920, 1080);

struct PanelCase {
    const char* what;
    Position bubble;
    // Already in scaled pixels: the 1.25 rows near the monitor edges pass 90, not 72. The one held
    // up goes below at 100 + 90 + 15 = 205 and is clamped to 1080 - 875 - 10 = 195.
    std::uint32_t bubble_height;
    std::optional<Monitor> monitor;
    double scale;
    Position expected;
};

// At scale 1.0 the spot above is y - 700 - 12. A bubble at 720 gives 8, exactly the margin, and
// stays above; 719 gives 7, so the panel goes below at 719 + 72 + 12 = 803 and is clamped to 1080
// - 700 - 8 = 372. On the 400 px wide monitor the right limit is 400 - 420 - 8 = -28, so the left
// margin of 8 decides.
TEST(PlacePanel, Table) {
    const std::vector<PanelCase> cases{
        {"bottom right: above, pushed left", {1800, 900}, 72, kFullHd, 1.0, {1492, 188}},
        {"near the top: below", {20, 100}, 72, kFullHd, 1.0, {20, 184}},
        {"scale 1.25 bottom right", {1800, 900}, 90, kFullHd, 1.25, {1385, 10}},
        {"scale 1.25 near the top: below, held up", {20, 100}, 90, kFullHd, 1.25, {20, 195}},
        {"above exactly at the margin", {100, 720}, 72, kFullHd, 1.0, {100, 8}},
        {"above one pixel under the margin", {100, 719}, 72, kFullHd, 1.0, {100, 372}},
        {"left of the margin", {2, 900}, 72, kFullHd, 1.0, {8, 188}},
        {"no monitor: above, unclamped", {100, 900}, 72, std::nullopt, 1.0, {100, 188}},
        {"no monitor, off screen", {-50, 50}, 72, std::nullopt, 1.0, {-50, -662}},
        {"no monitor, scale 1.25", {100, 900}, 90, std::nullopt, 1.25, {100, 10}},
        {"monitor narrower and lower than the panel", {300, 500}, 72, monitor(0, 0, 400, 600), 1.0,
         {8, 8}},
        {"narrow monitor with an offset", {5000, 2000}, 72, monitor(3000, 1500, 300, 300), 1.0,
         {3008, 1508}},
        {"negative origin, above", {-100, 700}, 72, monitor(-1920, -200, 1920, 1080), 1.0,
         {-428, -12}},
        {"negative origin, below", {-1900, -150}, 72, monitor(-1920, -200, 1920, 1080), 1.0,
         {-1900, -66}},
        {"NaN scale: constants are 0", {1800, 900}, 72, kFullHd, kNaN, {1800, 900}},
        {"huge scale saturates the constants", {0, 0}, 72, kFullHd, 1e9, {kMax, kMax}},
        // 32-bit wrapping would put these on the far side of the coordinate space.
        {"huge scale, no monitor", {0, 0}, 72, std::nullopt, 1e9, {0, kMin}},
        {"bubble at the lowest row, no monitor", {0, kMin}, 72, std::nullopt, 1.0, {0, kMin}},
        {"bubble at the highest row: below saturates", {0, kMax - 10}, 72,
         monitor(0, kMax - 100, 100, 100), 1.0, {8, kMax - 92}},
        {"huge monitor", {100, 900}, 72, monitor(0, 0, 0xffffffffu, 0xffffffffu), 1.0, {100, 188}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(place_panel(c.bubble, c.bubble_height, c.monitor, c.scale), c.expected) << c.what;
    }
}

// The framed panel's outer size keeps the margin: on a 1024-px monitor the
// 700-px content held 8 px above the bottom put a 725-px frame 17 px past it.
TEST(PlacePanel, ClampsByTheOuterSize) {
    // The frame counts in the clamp, 1024 - 725 - 8 = 291, and also in the spot above, 900 - 725 -
    // 12 = 163. The monitor's offset moves the right limit: 1920 + 1280 - 422 - 8 = 2770.
    const Monitor right = monitor(1920, 0, 1280, 1024);
    struct Case {
        const char* what;
        Position bubble;
        std::optional<Size> outer;
        Position expected;
    } cases[] = {
        {"held up by the frame's height", {2000, 700}, Size{422, 725}, {2000, 291}},
        {"the content's height alone", {2000, 700}, std::nullopt, {2000, 316}},
        {"above, pushed left by the frame's width", {3100, 900}, Size{422, 725}, {2770, 163}},
        {"an outer size under the configured one counts as that", {3100, 900}, Size{360, 480}, {2772, 188}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(place_panel(c.bubble, 72, right, 1.0, c.outer), c.expected) << c.what;
    }
}

struct HudCase {
    const char* what;
    Position bubble;
    std::optional<Monitor> monitor;
    double scale;
    Position expected;
};

// The HUD is centred on the bubble: x is 1000 + 36 - 190 = 846 at scale 1.0 and 1000 + 45 - 237 =
// 808 at 1.25. No bubble height is passed, so the spot below is a scaled constant from the
// bubble's top, 50 + 84 = 134. At 1e9 the constants saturate, and kMax - kMax / 2 leaves
// 1073741824.
TEST(PlaceHud, Table) {
    const std::vector<HudCase> cases{
        {"bottom right: above, pushed left", {1800, 900}, kFullHd, 1.0, {1532, 754}},
        {"top left: below, pushed right", {20, 50}, kFullHd, 1.0, {8, 134}},
        {"middle: centred above", {1000, 500}, kFullHd, 1.0, {846, 354}},
        // Half of the odd width 475 is 237, not 238.
        {"scale 1.25 middle", {1000, 500}, kFullHd, 1.25, {808, 318}},
        {"scale 1.25 bottom right", {1800, 900}, kFullHd, 1.25, {1435, 718}},
        {"scale 1.25 top left", {20, 50}, kFullHd, 1.25, {10, 155}},
        {"no monitor: unclamped", {100, 500}, std::nullopt, 1.0, {-54, 354}},
        {"no monitor, top left", {20, 50}, std::nullopt, 1.0, {-134, -96}},
        {"monitor narrower than the HUD", {50, 50}, monitor(0, 0, 300, 100), 1.0, {8, 8}},
        {"negative origin", {-1000, -100}, monitor(-1920, -200, 1920, 1080), 1.0, {-1154, -16}},
        {"NaN scale", {1000, 500}, kFullHd, kNaN, {1000, 500}},
        {"huge scale, no monitor", {0, 0}, std::nullopt, 1e9, {1073741824, kMin}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(place_hud(c.bubble, c.monitor, c.scale), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace ixel
