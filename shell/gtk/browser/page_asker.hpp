#pragma once
// Who asks, for the browser rule: the label of the window that holds a view
// (recorded when the view is watched) and the URL of the document its top
// frame last committed (navigation_facts), never the address the view is
// loading: while a navigation is under way the view's own URI is already the
// pending one, and the page that asks is still the old one.
#include <webkit2/webkit2.h>

#include <string_view>

#include "ixel/browser_policy.hpp"

namespace ixel::gtk {

void set_window_label(WebKitWebView* view, std::string_view label);

// Valid until the view's next commit; an empty label for a view that was
// never watched, an empty URL before its first commit (both are refused
// everything).
Asker asker_of(WebKitWebView* view);

}  // namespace ixel::gtk
