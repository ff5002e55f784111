#pragma once
// Telling a page that nobody can see it, while its window stays as it is.
#include <webkit2/webkit2.h>

namespace ixel::gtk {

// seen false: the view is unmapped inside its window, so the engine reports
// the page hidden (document.hidden) and suspends its animations and
// painting; events still reach the page. seen true: mapped again, and the
// engine paints the page's current look at once.
void set_page_seen(WebKitWebView* view, bool seen);

}  // namespace ixel::gtk
