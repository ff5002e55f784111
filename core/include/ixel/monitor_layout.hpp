#pragma once
// Which monitor a window is on, and where the bubble goes back to when the
// monitors change under it or a drag leaves it where no monitor shows it.
// Pure functions over physical pixels; the callers read the windows and the
// monitors and move the windows.
//
// The straddling rule: a window that several monitors show is on the one
// that shows the largest part of it; of equal parts, the one earlier in the
// list (the desktop lists the primary monitor first). A window that no
// monitor shows at all is on none.
#include <optional>
#include <span>
#include <vector>

#include "ixel/geometry.hpp"
#include "ixel/placement.hpp"

namespace ixel {

// The monitors' bounds as the core lists them: the primary first, then the
// others in the desktop's order.
std::vector<Monitor> primary_first(const std::optional<MonitorDetails>& primary,
                                   const std::vector<MonitorDetails>& all);

// The monitor `window` is on by the straddling rule, or none.
std::optional<Monitor> monitor_holding(const Frame& window, std::span<const Monitor> monitors);

// Whether `monitor` shows the whole of `window`.
bool shows_wholly(const Monitor& monitor, const Frame& window);

// Whether some monitor shows the centre of `window`: a window whose centre no
// monitor shows counts as stranded (a drag that ends there is undone).
bool centre_shown(const Frame& window, std::span<const Monitor> monitors);

// Where the bubble goes back to, all in physical pixels.
struct Return {
    Frame bubble;                   // where it is now
    std::optional<Monitor> left;    // the monitor it was on before; none when unknown
    // Where it was on that monitor, when known: the desktop may have pushed
    // it elsewhere since.
    std::optional<Position> was;
    std::span<const Monitor> now;   // the monitors now, the primary first
    std::optional<Position> start;  // its start place, from the primary's corner
};

// The bubble's new top-left, or nullopt when it stays.
//
// It stays when the monitor it was on is still there, where it was, and
// shows it wholly, or when that monitor went away but another shows the
// bubble wholly. Otherwise it goes, in this order, to the first place that a
// monitor shows wholly:
//   1. its distance from the nearest corner of the monitor it left, kept
//      from the same corner of that monitor as it is now (moved or resized),
//      or of the primary monitor when it went away;
//   2. its start place (when known);
//   3. inside the primary monitor, as near as it can be to where it is.
// Without any monitor it stays. With no monitor known before, it goes back
// only when it is stranded.
std::optional<Position> return_place(const Return& r);

}  // namespace ixel
