#pragma once
// Who asks, for the browser rule: the label of the window that holds a view
// (recorded when the view is watched) and the view's top-frame URL.
#include <webkit2/webkit2.h>

#include <string_view>

#include "ixel/browser_policy.hpp"

namespace ixel::gtk {

void set_window_label(WebKitWebView* view, std::string_view label);

// Valid while the view and its current page are; an empty label for a view
// that was never watched.
Asker asker_of(WebKitWebView* view);

}  // namespace ixel::gtk
