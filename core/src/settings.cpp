/*
 * Looks up a window by exact label; the result points into settings, null without a match.
 */
#include "ixel/settings.hpp"

namespace ixel {

const WindowSettings* find_window_settings(const AppSettings& settings, std::string_view label) {
    for (const auto& window : settings.windows) {
        if (window.label == label) return &window;
    }
    return nullptr;
}

}  // namespace ixel
