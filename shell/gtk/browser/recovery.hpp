#pragma once
// Recovery of a view whose top-frame page could not be loaded: in place of
// the engine's error page a short notice of the program's own, and the same
// address tried again by itself on the browser rule's schedule, at once when
// the desktop's network monitor reports the network back. Failures the rule
// does not retry keep the engine's own error page.
#include <webkit2/webkit2.h>

#include <string>

namespace ixel::gtk {

// `product_name` names the program in the notice.
void recover_failed_loads(WebKitWebView* view, std::string product_name);

}  // namespace ixel::gtk
