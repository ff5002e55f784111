#pragma once
// One global shortcut bound through the desktop's GlobalShortcuts portal
// (xdg-desktop-portal) on the session bus, for Wayland sessions, where an X11
// key grab sees the keys only while an X11 window has the focus. The session
// with the portal lasts as long as this object. A failure prints one warning
// on standard error and leaves the shortcut unbound; nothing is fatal.
#include <functional>
#include <memory>
#include <string>

#include "shortcut/portal_protocol.hpp"

namespace ixel::gtk {

struct PortalShortcutHandlers {
    std::function<void()> pressed;                              // an activation of the shortcut
    std::function<void(const std::string& trigger)> bound;     // the desktop's trigger description ("" for none)
};

class PortalShortcut {
public:
    // Starts creating the session and binding `shortcut`; returns at once.
    // The handlers run on the main thread.
    PortalShortcut(portal::ShortcutBinding shortcut, PortalShortcutHandlers handlers);
    ~PortalShortcut();
    PortalShortcut(const PortalShortcut&) = delete;
    PortalShortcut& operator=(const PortalShortcut&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ixel::gtk
