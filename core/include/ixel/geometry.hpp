#pragma once
// Value types for window geometry. Positions and sizes the host reads and
// writes are physical (device) pixels; settings are logical pixels.
#include <cstdint>
#include <string>

namespace ixel {

struct Position {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A monitor's full bounds (not its work area), physical pixels.
struct Monitor {
    std::string name;
    Position position;
    Size size;
    double scale_factor = 1.0;
    friend bool operator==(const Monitor&, const Monitor&) = default;
};

// A monitor as the pages see it, physical pixels: its bounds and scale
// factor, its maker and its work area.
struct MonitorDetails {
    Monitor monitor;
    std::string manufacturer;
    Position work_position;
    Size work_size;
};

// A rectangle inside a window, physical pixels.
struct Bounds {
    Position position;
    Size size;
};

}  // namespace ixel
