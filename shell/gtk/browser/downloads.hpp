#pragma once
// Downloads go into the user's download folder under the name the server
// suggested, with " (1)", " (2)" ... added before the extension when a file
// of that name is already there (never overwritten); each finished or failed
// download is reported through a desktop notification.
#include <webkit2/webkit2.h>

#include "browser/desktop_notifications.hpp"

namespace ixel::gtk {

// `notifications` must outlive the context.
void put_downloads_away(WebKitWebContext* context, DesktopNotifications& notifications);

}  // namespace ixel::gtk
