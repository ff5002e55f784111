#pragma once
// One press of the global shortcut, whichever of its two ways it came.
#include <chrono>
#include <optional>

namespace ixel::gtk {

// The ways a press of the global shortcut reaches the program.
enum class PressPath { x11_grab, portal };

// Merges the two paths into one press each: where the desktop delivers a
// press both to the X11 grab (an X11 window has the focus) and through the
// portal, the second copy arrives from the other path within a moment and is
// dropped. Presses that come by one path only are never merged.
class PressMerger {
public:
    using Clock = std::chrono::steady_clock;
    explicit PressMerger(Clock::duration window = std::chrono::milliseconds(400)) : window_(window) {}

    // Whether the press arriving at `now` by `path` is a new press.
    bool accept(PressPath path, Clock::time_point now);

private:
    Clock::duration window_;
    std::optional<PressPath> unpaired_path_;  // the last new press, until its copy came or the window passed
    Clock::time_point unpaired_at_{};
};

}  // namespace ixel::gtk
