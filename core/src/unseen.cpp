// Combining the causes that keep the bubble out of sight.
#include "ixel/unseen.hpp"

namespace ixel {

// Returns whether unseen() flipped, not whether this cause changed. Each cause owns one bit of
// eight, so its value must stay below 8.
bool UnseenCauses::set(UnseenCause cause, bool holds) noexcept {
    const bool before = unseen();
    const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(cause));
    bits_ = holds ? static_cast<std::uint8_t>(bits_ | bit) : static_cast<std::uint8_t>(bits_ & ~bit);
    return unseen() != before;
}

bool covers(const ActiveWindow& active, Position bubble_centre) noexcept {
    if (!active.fullscreen) return false;
    const std::int64_t dx = std::int64_t{bubble_centre.x} - active.position.x;
    const std::int64_t dy = std::int64_t{bubble_centre.y} - active.position.y;
    // The far edges are exclusive: a window at x 0 and 1920 wide covers 0 to 1919.
    return dx >= 0 && dy >= 0 && dx < std::int64_t{active.size.width} && dy < std::int64_t{active.size.height};
}

}  // namespace ixel
