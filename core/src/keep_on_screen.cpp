/*
 * Brings the bubble and the windows beside it back into view when the monitors change, and the
 * bubble alone after it is moved. with_bubble reads the bubble's frame and the monitors, then runs
 * the caller's step under the lock of the BubbleHome, which remembers the last noted position and
 * monitor. Both correcting functions end by noting where the bubble now is, and the next
 * correction works from that.
 */
#include "ixel/keep_on_screen.hpp"

#include <array>
#include <vector>

#include "ixel/hud_window.hpp"
#include "ixel/monitor_layout.hpp"
#include "ixel/panel.hpp"
#include "ixel/placement.hpp"
#include "ixel/settings.hpp"

namespace ixel {
namespace {

struct Follower {
    std::string_view label;
    void (*place)(Shell&);
};

// The windows shown beside the bubble.
constexpr std::array kFollowers{
    Follower{kPanel, place_panel_beside_bubble},
    Follower{kHud, place_hud_beside_bubble},
};

std::optional<Frame> frame_of(Shell& shell, std::string_view label) {
    const auto position = shell.outer_position(label);
    const auto size = shell.outer_size(label);
    if (!position || !size) return std::nullopt;
    return Frame{*position, *size};
}

// The start offset counts from the primary monitor's top-left corner and is scaled by that
// monitor's factor. Callers pass the first monitor of the layout as the primary.
std::optional<Position> start_place(const BubbleHome& home, const Monitor& primary) {
    if (!home.start) return std::nullopt;
    const double scale = primary.scale_factor;
    return Position{primary.position.x + scale_constant(home.start->x, scale),
                    primary.position.y + scale_constant(home.start->y, scale)};
}

void note(BubbleHome& home, const Frame& bubble, std::span<const Monitor> monitors) {
    home.position = bubble.position;
    home.monitor = monitor_holding(bubble, monitors);
}

// One monitor must show the whole window, so a window split across two screens counts as stranded.
// A frame that cannot be read does not, which leaves that window alone.
bool stranded(Shell& shell, std::string_view label, std::span<const Monitor> monitors) {
    const auto frame = frame_of(shell, label);
    if (!frame) return false;
    for (const Monitor& m : monitors) {
        if (shows_wholly(m, *frame)) return false;
    }
    return true;
}

void place_followers_again(Shell& shell, bool bubble_moved, std::span<const Monitor> monitors) {
    for (const Follower& f : kFollowers) {
        // Comparing with true also skips a window whose visibility cannot be read.
        if (!shell.has_window(f.label) || shell.is_visible(f.label) != true) continue;
        if (shell.is_maximized(f.label) == true) continue;
        if (bubble_moved || stranded(shell, f.label, monitors)) f.place(shell);
    }
}

// Runs `work` on the bubble's frame, the monitors (at least one) and the
// bubble's home, under the home's lock; nothing when any of them is unknown.
template <typename Work>
void with_bubble(App& app, Work&& work) {
    Shell& shell = app.shell;
    if (!shell.has_window(kBubble)) return;
    const std::vector<Monitor> monitors = shell.monitor_layout();
    auto bubble = frame_of(shell, kBubble);
    if (monitors.empty() || !bubble) return;
    std::lock_guard lock(app.bubble_home.mutex);
    work(*bubble, std::span<const Monitor>(monitors), app.bubble_home);
}

}  // namespace

MonitorLookup bubble_monitor(Shell& shell) {
    const std::vector<Monitor> monitors = shell.monitor_layout();
    if (monitors.empty()) return shell.current_monitor(kBubble);
    const auto bubble = frame_of(shell, kBubble);
    if (!bubble) return std::nullopt;
    return monitor_holding(*bubble, monitors);
}

void note_bubble_home(App& app) {
    with_bubble(app, [](Frame& bubble, std::span<const Monitor> monitors, BubbleHome& home) {
        // Only an empty home is filled, so a repeated call does not overwrite the noted place.
        if (!home.position) note(home, bubble, monitors);
    });
}

void keep_on_screen_after_monitor_change(App& app) {
    with_bubble(app, [&](Frame& bubble, std::span<const Monitor> monitors, BubbleHome& home) {
        const auto to = return_place({bubble, home.monitor, home.position, monitors, start_place(home, monitors.front())});
        if (to) {
            (void)app.shell.move(kBubble, *to);
            // The frame was read before the move, so it is updated by hand for note to record the
            // new place.
            bubble.position = *to;
        }
        note(home, bubble, monitors);
        place_followers_again(app.shell, to.has_value(), monitors);
    });
}

void keep_on_screen_after_bubble_move(App& app) {
    with_bubble(app, [&](Frame& bubble, std::span<const Monitor> monitors, BubbleHome& home) {
        if (home.position && !centre_shown(bubble, monitors)) {
            // return_place is asked about the last noted place, not the current one; if it gives
            // no position, the bubble goes back to that noted place.
            const Frame before{*home.position, bubble.size};
            const auto start = start_place(home, monitors.front());
            const Position to =
                return_place({before, home.monitor, home.position, monitors, start}).value_or(before.position);
            (void)app.shell.move(kBubble, to);
            bubble.position = to;
        }
        note(home, bubble, monitors);
    });
}

}  // namespace ixel
