// The still first frame as a layered window's bitmap.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "window/still_picture.hpp"

namespace ixel::win32 {
namespace {

TEST(StillPicture, PixelsBecomePremultipliedBgra) {
    struct Case {
        std::array<std::uint8_t, 4> rgba;
        std::array<std::uint8_t, 4> bgra;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},              // transparent
        {{255, 255, 255, 0}, {0, 0, 0, 0}},        // colour under no alpha is dropped
        {{0x21, 0x66, 0x86, 255}, {0x86, 0x66, 0x21, 255}},  // opaque: channels swapped only
        {{255, 128, 0, 128}, {0, 64, 128, 128}},   // half: halved, rounded
        {{200, 100, 50, 1}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> out = premultiplied_bgra(c.rgba);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ((std::array<std::uint8_t, 4>{out[0], out[1], out[2], out[3]}), c.bgra)
            << int(c.rgba[0]) << "," << int(c.rgba[1]) << "," << int(c.rgba[2]) << "," << int(c.rgba[3]);
    }
}

TEST(StillPicture, TheScaleTwoPictureFromAScaleOfTwoUp) {
    const std::vector<std::uint8_t> one(72 * 72 * 4), two(144 * 144 * 4);
    const FirstFrame frame{.scale_1 = one, .scale_2 = two};
    struct Case {
        double scale;
        int side;
    };
    for (const Case c : {Case{1.0, 72}, Case{1.5, 72}, Case{2.0, 144}, Case{3.0, 144}}) {
        const StillPicture picture = still_for_scale(frame, LogicalSize{72, 72}, c.scale);
        EXPECT_EQ(picture.width, c.side) << c.scale;
        EXPECT_EQ(picture.height, c.side) << c.scale;
        EXPECT_EQ(picture.rgba.data(), c.side == 72 ? one.data() : two.data()) << c.scale;
    }
}

}  // namespace
}  // namespace ixel::win32
