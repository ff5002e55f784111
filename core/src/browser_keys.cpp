/*
 * Maps key presses to browser actions such as reload and zoom, and works out the zoom factor that
 * follows an action. A press is matched against a constant table, and the resulting action can
 * then be passed to zoom_after with the current factor. No state is kept here, so the caller holds
 * the zoom and applies the result.
 */
#include "ixel/browser_keys.hpp"

#include <algorithm>
#include <iterator>

namespace ixel {
namespace {

// A key with its modifiers; `shift` empty: either.
struct KeyBinding {
    std::string_view key;
    bool ctrl;
    std::optional<bool> shift;
    BrowserKeyAction action;
};

// Combinations without a row give no action: Ctrl+Shift+F5 matches neither F5 row that has a
// modifier.
constexpr std::array kKeyBindings{
    KeyBinding{"f5", false, false, BrowserKeyAction::reload},
    KeyBinding{"f5", false, true, BrowserKeyAction::reload_bypassing_cache},
    KeyBinding{"f5", true, false, BrowserKeyAction::reload_bypassing_cache},
    KeyBinding{"r", true, false, BrowserKeyAction::reload},
    KeyBinding{"r", true, true, BrowserKeyAction::reload_bypassing_cache},
    // Ctrl+plus is Ctrl+Shift+equal on most layouts; Ctrl+equal zooms too.
    KeyBinding{"plus", true, std::nullopt, BrowserKeyAction::zoom_in},
    KeyBinding{"equal", true, std::nullopt, BrowserKeyAction::zoom_in},
    KeyBinding{"kp_add", true, std::nullopt, BrowserKeyAction::zoom_in},
    KeyBinding{"minus", true, std::nullopt, BrowserKeyAction::zoom_out},
    KeyBinding{"kp_subtract", true, std::nullopt, BrowserKeyAction::zoom_out},
    KeyBinding{"0", true, std::nullopt, BrowserKeyAction::zoom_reset},
    KeyBinding{"kp_0", true, std::nullopt, BrowserKeyAction::zoom_reset},
};

}  // namespace

std::optional<BrowserKeyAction> browser_key_action(const KeyChord& press) {
    if (press.alt) return std::nullopt;
    for (const auto& binding : kKeyBindings) {
        if (binding.key == press.key && binding.ctrl == press.ctrl &&
            (!binding.shift || *binding.shift == press.shift)) {
            return binding.action;
        }
    }
    return std::nullopt;
}

double zoom_after(BrowserKeyAction action, double current) {
    switch (action) {
        case BrowserKeyAction::zoom_in: {
            // The margin absorbs rounding. If 1.0 and 1.1 are neighbouring levels, a current
            // 0.9999 counts as 1.0 and steps to 1.1. Both searches need kZoomLevels in ascending
            // order.
            const auto it = std::ranges::upper_bound(kZoomLevels, current + 0.001);
            return it == kZoomLevels.end() ? kZoomLevels.back() : *it;
        }
        case BrowserKeyAction::zoom_out: {
            // Finds the first level not below the current one, so the level before it is the next
            // smaller; at the bottom the lowest level stays.
            const auto it = std::ranges::lower_bound(kZoomLevels, current - 0.001);
            return it == kZoomLevels.begin() ? kZoomLevels.front() : *std::prev(it);
        }
        case BrowserKeyAction::zoom_reset:
            return 1.0;
        default:
            return current;
    }
}

}  // namespace ixel
