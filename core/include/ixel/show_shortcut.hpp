#pragma once
// The system-wide shortcut that shows or hides the panel: its keys (also
// shown beside the tray's "show" item) and how it is named to the desktop's
// shortcut portal, which may let the user bind other keys.
#include <string_view>

namespace ixel {

inline constexpr std::string_view kShowShortcut = "Ctrl+Shift+J";
inline constexpr std::string_view kShowShortcutPortalId = "toggle-panel";
inline constexpr std::string_view kShowShortcutDescription = "Show or hide the Ixel panel";

}  // namespace ixel
