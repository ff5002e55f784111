/*
 * Decides from two environment values whether this is a Wayland session; a non-empty display name
 * settles it before the session type is read.
 */
#include "shortcut/desktop_session.hpp"

#include <cstdlib>
#include <string_view>

namespace ixel::gtk {

bool is_wayland_session(const char* wayland_display, const char* session_type) {
    if (wayland_display && *wayland_display) return true;
    return session_type && std::string_view(session_type) == "wayland";
}

bool in_wayland_session() { return is_wayland_session(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE")); }

}  // namespace ixel::gtk
