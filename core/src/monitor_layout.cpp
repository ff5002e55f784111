/*
 * Tells which monitor shows a window and where the bubble should go once the monitors have
 * changed. Positions and sizes become rectangles of 64-bit edges, so sums and areas are worked out
 * in the wider type and clamped to 32 bits at the end. return_place first decides whether the
 * bubble can stay, then tries its old corner distance, its start place and finally the primary
 * monitor, which it expects at the front of the list, where primary_first puts it.
 */
#include "ixel/monitor_layout.hpp"

#include <algorithm>
#include <cstdint>

namespace ixel {
namespace {

using Wide = std::int64_t;

// The right and bottom edges lie just outside the rectangle, so neighbouring monitors share an
// edge value without overlapping.
struct Rect {
    Wide left, top, right, bottom;
};

Rect rect_of(Position p, Size s) { return {p.x, p.y, Wide{p.x} + s.width, Wide{p.y} + s.height}; }
Rect rect_of(const Monitor& m) { return rect_of(m.position, m.size); }
Rect rect_of(const Frame& f) { return rect_of(f.position, f.size); }

Wide shown_area(const Rect& a, const Rect& b) {
    const Wide width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const Wide height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both sides must be positive: two negative overlaps would otherwise multiply into a positive
    // area.
    return width > 0 && height > 0 ? width * height : 0;
}

// Names decide only when both monitors have one; otherwise an equal position makes them the same.
bool same_monitor(const Monitor& a, const Monitor& b) {
    return a.name.empty() || b.name.empty() ? a.position == b.position : a.name == b.name;
}

const Monitor* find_same(const Monitor& wanted, std::span<const Monitor> monitors) {
    const auto found = std::find_if(monitors.begin(), monitors.end(),
                                    [&](const Monitor& m) { return same_monitor(m, wanted); });
    return found == monitors.end() ? nullptr : &*found;
}

bool shown_wholly_by_any(const Frame& window, std::span<const Monitor> monitors) {
    return std::any_of(monitors.begin(), monitors.end(), [&](const Monitor& m) { return shows_wholly(m, window); });
}

std::int32_t narrow(Wide v) {
    return static_cast<std::int32_t>(std::clamp<Wide>(v, INT32_MIN, INT32_MAX));
}

// The bubble's distance from the nearest corner of `from`, kept from the
// same corner of `to`.
Position keep_corner_distance(const Frame& bubble, const Monitor& from, const Monitor& to) {
    const Rect b = rect_of(bubble);
    const Rect f = rect_of(from);
    const Rect t = rect_of(to);
    // Nearer the right edge than the left: measured from the right.
    const bool right = f.right - b.right < b.left - f.left;
    const bool bottom = f.bottom - b.bottom < b.top - f.top;
    // On a monitor from 0 to 1920, a bubble 100 wide at 1800 is 20 from the right edge, so on one
    // from 0 to 2560 it lands at 2560 - 20 - 100 = 2440. Equal distances count as left and top.
    const Wide x = right ? t.right - (f.right - b.right) - bubble.size.width : t.left + (b.left - f.left);
    const Wide y = bottom ? t.bottom - (f.bottom - b.bottom) - bubble.size.height : t.top + (b.top - f.top);
    return {narrow(x), narrow(y)};
}

// The top-left nearest to `p` that keeps the bubble inside `m` (its
// top-left corner when the monitor is smaller than the bubble).
Position inside(Position p, Size size, const Monitor& m) {
    const Rect r = rect_of(m);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const Wide x = std::clamp<Wide>(p.x, r.left, std::max(r.left, r.right - Wide{size.width}));
    const Wide y = std::clamp<Wide>(p.y, r.top, std::max(r.top, r.bottom - Wide{size.height}));
    return {narrow(x), narrow(y)};
}

}  // namespace

std::vector<Monitor> primary_first(const std::optional<MonitorDetails>& primary,
                                   const std::vector<MonitorDetails>& all) {
    std::vector<Monitor> layout;
    if (primary) layout.push_back(primary->monitor);
    for (const MonitorDetails& details : all) {
        // The primary is already in front, so its second appearance in `all` is dropped.
        if (!primary || details.monitor != primary->monitor) layout.push_back(details.monitor);
    }
    return layout;
}

std::optional<Monitor> monitor_holding(const Frame& window, std::span<const Monitor> monitors) {
    const Rect w = rect_of(window);
    const Monitor* best = nullptr;
    Wide best_area = 0;
    for (const Monitor& m : monitors) {
        const Wide area = shown_area(w, rect_of(m));
        // The strict comparison keeps the earlier monitor on a tie, and a window that overlaps
        // none yields no monitor.
        if (area > best_area) {
            best = &m;
            best_area = area;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

bool shows_wholly(const Monitor& monitor, const Frame& window) {
    const Rect m = rect_of(monitor);
    const Rect w = rect_of(window);
    return w.left >= m.left && w.top >= m.top && w.right <= m.right && w.bottom <= m.bottom;
}

bool centre_shown(const Frame& window, std::span<const Monitor> monitors) {
    const Wide cx = Wide{window.position.x} + window.size.width / 2;
    const Wide cy = Wide{window.position.y} + window.size.height / 2;
    return std::any_of(monitors.begin(), monitors.end(), [&](const Monitor& m) {
        const Rect r = rect_of(m);
        // Left and top count as inside, right and bottom do not, so a centre on a shared edge
        // belongs to one monitor only.
        return cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom;
    });
}

// An empty result means no move: either no monitor is known or the bubble is well placed already.
std::optional<Position> return_place(const Return& r) {
    if (r.now.empty()) return std::nullopt;
    const Monitor& primary = r.now.front();
    const Monitor* same = r.left ? find_same(*r.left, r.now) : nullptr;
    if (!r.left) {
        if (centre_shown(r.bubble, r.now)) return std::nullopt;
    } else if (same) {
        // Showing the bubble is not enough here: if the monitor itself has moved, the corner
        // distance must be worked out anew.
        if (same->position == r.left->position && shows_wholly(*same, r.bubble)) return std::nullopt;
    } else if (shown_wholly_by_any(r.bubble, r.now)) {
        return std::nullopt;
    }

    if (r.left) {
        const Monitor& to = same ? *same : primary;
        const Frame before{r.was.value_or(r.bubble.position), r.bubble.size};
        const Position kept = keep_corner_distance(before, *r.left, to);
        // The new monitor may be too small for the old distance; then the later choices apply.
        if (shows_wholly(to, Frame{kept, r.bubble.size})) return kept;
    }
    if (r.start && shown_wholly_by_any(Frame{*r.start, r.bubble.size}, r.now)) return r.start;
    return inside(r.bubble.position, r.bubble.size, primary);
}

}  // namespace ixel
