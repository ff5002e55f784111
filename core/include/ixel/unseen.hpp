#pragma once
// When nobody can see the bubble: the screensaver runs, the session is
// locked, the display is blanked, or a full-screen window covers it. While
// any of these holds, the bubble's page is told it is hidden so its engine
// stops painting; when the last one ends it is shown again at once.
#include <cstdint>

#include "ixel/geometry.hpp"

namespace ixel {

enum class UnseenCause : std::uint8_t { screensaver, locked, blanked, covered };

class UnseenCauses {
public:
    // Records whether `cause` holds now; true when that changes unseen().
    bool set(UnseenCause cause, bool holds) noexcept;
    bool unseen() const noexcept { return bits_ != 0; }

private:
    std::uint8_t bits_ = 0;
};

// The window that the window manager reports active, as far as covering
// goes: its state and outer bounds, physical pixels.
struct ActiveWindow {
    bool fullscreen = false;
    Position position;
    Size size;
};

// A full-screen active window covers the bubble when the bubble's centre
// lies within it: it then fills the bubble's monitor, and sits above the
// bubble's keep-above layer.
bool covers(const ActiveWindow& active, Position bubble_centre) noexcept;

}  // namespace ixel
