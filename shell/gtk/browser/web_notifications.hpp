#pragma once
// A page's notifications (new Notification(...)) shown through the desktop's
// notification service, only for the dashboard (by the browser rule); a
// click on one tells the page and runs `activated`. Pages that may not
// notify have theirs dropped.
#include <webkit2/webkit2.h>

#include <functional>

#include "browser/desktop_notifications.hpp"
#include "ixel/browser_policy.hpp"

namespace ixel::gtk {

struct WebNotifications {
    const BrowserPolicy* policy = nullptr;
    DesktopNotifications* desktop = nullptr;
    std::function<void()> activated;
};

// `notifications` must outlive the view.
void show_web_notifications(WebKitWebView* view, WebNotifications& notifications);

}  // namespace ixel::gtk
