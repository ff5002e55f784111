#pragma once
#include <webkit2/webkit2.h>

#include <string_view>

#include "glib/gobject_ptr.hpp"

namespace ixel::gtk {

// The engine context every window shares: a persistent browsing profile
// under the XDG data and cache directories, so the dashboard's cookies and
// storage survive restarts.
GObjectPtr<WebKitWebContext> make_web_context(std::string_view package_name);

}  // namespace ixel::gtk
