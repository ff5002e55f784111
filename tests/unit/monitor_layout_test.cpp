#include "ixel/monitor_layout.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ixel {
namespace {

// A laptop's screen as primary, with a dock's monitor right of it, left of
// it or above it.
const Monitor kLaptop{"eDP", {0, 0}, {1920, 1080}, 1.0};
const Monitor kRight{"HDMI", {1920, 0}, {1280, 1024}, 1.0};
const Monitor kLeft{"HDMI", {-1280, 0}, {1280, 1024}, 1.0};
const Monitor kAbove{"HDMI", {0, -1024}, {1280, 1024}, 1.0};
constexpr Size kBubble{72, 72};
constexpr Position kStart{1180, 620};

Frame bubble_at(std::int32_t x, std::int32_t y) { return Frame{{x, y}, kBubble}; }

TEST(MonitorHolding, TheLargestPartWinsAndTiesGoToTheEarlierMonitor) {
    const std::vector<Monitor> both{kLaptop, kRight};
    struct Case {
        const char* what;
        Frame window;
        std::optional<Monitor> expected;
    } cases[] = {
        {"wholly on the right one", bubble_at(2000, 100), kRight},
        {"straddling, most on the right", bubble_at(1900, 100), kRight},
        {"straddling, most on the laptop", bubble_at(1870, 100), kLaptop},
        {"straddling half and half: the primary", bubble_at(1884, 100), kLaptop},
        {"below the right one, where none shows it", bubble_at(2000, 1030), std::nullopt},
        {"touching an edge only", bubble_at(3200, 100), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(monitor_holding(c.window, both), c.expected) << c.what;
}

TEST(PrimaryFirst, ListsThePrimaryOnceAndFirst) {
    const std::vector<MonitorDetails> all{{kRight, "", {}, {}}, {kLaptop, "", {}, {}}};
    EXPECT_EQ(primary_first(MonitorDetails{kLaptop, "", {}, {}}, all), (std::vector<Monitor>{kLaptop, kRight}));
    EXPECT_EQ(primary_first(std::nullopt, all), (std::vector<Monitor>{kRight, kLaptop}));
}

TEST(CentreShown, OnlyAMonitorThatShowsTheCentreCounts) {
    const std::vector<Monitor> both{kLaptop, kRight};
    EXPECT_TRUE(centre_shown(bubble_at(1880, 500), both));     // across the seam
    EXPECT_TRUE(centre_shown(bubble_at(-30, 500), both));      // half off the left edge
    EXPECT_FALSE(centre_shown(bubble_at(-40, 500), both));     // more than half off
    EXPECT_FALSE(centre_shown(bubble_at(2500, 1000), both));   // the dead corner under the right one
}

struct ReturnCase {
    const char* what;
    Frame bubble;
    std::optional<Monitor> left;
    std::vector<Monitor> now;
    std::optional<Position> expected;
};

TEST(ReturnPlace, Table) {
    const Monitor small_right{"HDMI", {1920, 0}, {1024, 768}, 1.0};
    const Monitor moved_right{"HDMI", {-1280, 0}, {1280, 1024}, 1.0};
    const Monitor small_laptop{"eDP", {0, 0}, {1024, 768}, 1.0};
    const Monitor tiny{"eDP", {0, 0}, {640, 480}, 1.0};
    const Monitor tiny_far{"eDP", {5000, 5000}, {64, 48}, 1.0};
    const std::vector<ReturnCase> cases{
        // Nothing changed for the bubble's monitor.
        {"a monitor added", bubble_at(2652, 300), kRight, {kLaptop, kRight, kAbove}, std::nullopt},
        {"another monitor went", bubble_at(100, 100), kLaptop, {kLaptop}, std::nullopt},
        {"its monitor grew", bubble_at(100, 100), kLaptop, {Monitor{"eDP", {0, 0}, {2560, 1440}, 1.0}}, std::nullopt},
        {"no monitor at all", bubble_at(100, 100), kLaptop, {}, std::nullopt},
        // Its monitor went away: the same distance from the nearest corner
        // of the primary.
        {"right one gone, near its top-right", bubble_at(2652, 300), kRight, {kLaptop}, Position{1372, 300}},
        {"right one gone, near its bottom-left", bubble_at(1940, 900), kRight, {kLaptop}, Position{20, 956}},
        {"left one gone, near its top-left", bubble_at(-1200, 40), kLeft, {kLaptop}, Position{80, 40}},
        {"one above gone, near its bottom-right", bubble_at(1100, -200), kAbove, {kLaptop}, Position{1740, 880}},
        {"gone, but another shows it wholly", bubble_at(100, 100), kLaptop, {kRight, Monitor{"DP", {0, 0}, {800, 600}, 1.0}}, std::nullopt},
        // Its monitor shrank or moved: kept from the same corner of it.
        {"shrank under the bubble", bubble_at(3000, 900), kRight, {kLaptop, small_right}, Position{2744, 644}},
        {"shrank, bubble still inside", bubble_at(2000, 100), kRight, {kLaptop, small_right}, std::nullopt},
        {"moved to the other side", bubble_at(2652, 300), kRight, {kLaptop, moved_right}, Position{-548, 300}},
        {"the laptop shrank", bubble_at(1800, 900), kLaptop, {small_laptop}, Position{904, 588}},
        // The corner's distance does not fit: the start place, else inside
        // the primary.
        {"the laptop shrank a lot", bubble_at(1800, 900), kLaptop, {tiny}, Position{520, 300}},
        {"neither fits: inside the primary", Frame{{2000, 100}, {1000, 72}}, kRight,
         {Monitor{"eDP", {0, 0}, {1050, 700}, 1.0}}, Position{50, 100}},
        {"a primary smaller than the bubble: its corner", bubble_at(1800, 900), kLaptop, {tiny_far}, Position{5000, 5000}},
        // Not known where it was: back only when stranded.
        {"unknown, centre shown", bubble_at(1880, 100), std::nullopt, {kLaptop}, std::nullopt},
        {"unknown, stranded: the start place", bubble_at(2652, 300), std::nullopt, {kLaptop}, kStart},
    };
    for (const ReturnCase& c : cases) {
        EXPECT_EQ(return_place({c.bubble, c.left, std::nullopt, c.now, kStart}), c.expected) << c.what;
    }
}

TEST(ReturnPlace, StartPlaceWhenTheCornerDoesNotFit) {
    // 1038 px above the bottom of a 4K monitor that went away is more than a
    // 1080-px primary has; its start place fits.
    const Monitor big{"DP", {1920, 0}, {3840, 2160}, 1.0};
    EXPECT_EQ(return_place({bubble_at(3920, 1050), big, std::nullopt, std::vector<Monitor>{kLaptop}, kStart}), kStart);
}

TEST(ReturnPlace, TheCornerIsMeasuredWhereTheBubbleWasBeforeTheDesktopPushedIt) {
    // The right monitor moved under the laptop; the window manager had
    // pushed the bubble from (3100, 900) to the screen's new right edge.
    const Monitor moved{"HDMI", {0, 1080}, {1280, 1024}, 1.0};
    const std::vector<Monitor> now{kLaptop, moved};
    EXPECT_EQ(return_place({bubble_at(1848, 900), kRight, Position{3100, 900}, now, kStart}), (Position{1180, 1980}));
}

}  // namespace
}  // namespace ixel
