#pragma once
// Which kind of graphical session the program runs in. The windows always go
// through X11 (XWayland in a Wayland session), but a Wayland session needs
// the desktop's portal for a shortcut that works in every application.
namespace ixel::gtk {

// A Wayland session has WAYLAND_DISPLAY set (not empty) or
// XDG_SESSION_TYPE=wayland; null stands for an unset variable.
bool is_wayland_session(const char* wayland_display, const char* session_type);

// The same for this process's environment.
bool in_wayland_session();

}  // namespace ixel::gtk
