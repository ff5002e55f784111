#pragma once
// Desktop notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), under the program's
// name and icon. A body is text, never markup: escaped for a service that
// reads markup in bodies (and for one that has not said yet). Without a
// service the notifications are dropped.
#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ixel::gtk {

class DesktopNotifications {
public:
    // `app_name` and `icon_name` (an icon-theme name, also the desktop
    // entry's name) go with every notification.
    DesktopNotifications(std::string app_name, std::string icon_name);
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    struct Handlers {
        std::function<void()> activated;  // the user clicked it
        std::function<void()> gone;       // closed, by anyone, or never shown
    };
    // Shows a notification; returns a ticket for close(). The handlers run
    // on the main thread, `gone` exactly once.
    unsigned show(const std::string& summary, const std::string& body, Handlers handlers);
    // Takes a notification down.
    void close(unsigned ticket);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ixel::gtk
