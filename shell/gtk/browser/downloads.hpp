#pragma once
// Downloads go into the user's download folder under the name the server
// suggested made plain (ixel/download_name.hpp: never hidden, special or
// outside the folder), with " (1)", " (2)" ... added before the extension
// when a file of that name is already there (never overwritten); each finished or failed
// download is reported through a desktop notification. A download that the
// browser rule refuses (answer_download: started without a user gesture by a
// frame off the dashboard's origins) is cancelled at once, with one warning
// line and no notification.
#include <webkit2/webkit2.h>

#include "browser/desktop_notifications.hpp"
#include "ixel/browser_policy.hpp"

namespace ixel::gtk {

struct DownloadKeeper {
    const BrowserPolicy* policy = nullptr;
    DesktopNotifications* notifications = nullptr;
};

// `keeper` and what it points to must outlive the context.
void put_downloads_away(WebKitWebContext* context, const DownloadKeeper& keeper);

}  // namespace ixel::gtk
