#pragma once
// The keys that act as a browser's keys in the panel when its page leaves
// them unhandled (reload, zoom), and the zoom levels they step through.
#include <array>
#include <optional>
#include <string_view>

namespace ixel {

enum class BrowserKeyAction { reload, reload_bypassing_cache, zoom_in, zoom_out, zoom_reset };

// A key press: the key's name as the toolkit names it, in lower case
// ("f5", "r", "plus", "kp_add"), and the modifiers held.
struct KeyChord {
    std::string_view key;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

// The browser action of a key the page left unhandled; nullopt for others.
std::optional<BrowserKeyAction> browser_key_action(const KeyChord& press);

// The zoom levels the keys step through, as browsers offer them.
inline constexpr std::array kZoomLevels{0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                        1.25, 1.5,  1.75, 2.0, 2.5,  3.0, 4.0, 5.0};

// The zoom after a zoom action from `current` (reload actions leave it).
double zoom_after(BrowserKeyAction action, double current);

}  // namespace ixel
