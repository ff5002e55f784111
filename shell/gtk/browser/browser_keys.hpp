#pragma once
// The browser keys of a view (reload, reload without the cache, zoom), acted
// on only when the page left the key unhandled: a key the page handles and
// cancels stays the page's. The zoom lasts for the session.
#include <webkit2/webkit2.h>

namespace ixel::gtk {

void act_on_browser_keys(WebKitWebView* view);

}  // namespace ixel::gtk
