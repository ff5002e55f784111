#pragma once
// Answers the engine's permission requests and permission-state queries of a
// view by the browser rule, at once: no request is left pending, and
// navigator.permissions and Notification.permission agree with what a
// request would get.
#include <webkit2/webkit2.h>

#include "ixel/browser_policy.hpp"

namespace ixel::gtk {

// `policy` must outlive the view.
void answer_permissions(WebKitWebView* view, const BrowserPolicy& policy);

// Gives the dashboard's origins notification permission before any page
// runs. `policy` must outlive the context.
void permit_notifications_at_start(WebKitWebContext* context, const BrowserPolicy& policy);

}  // namespace ixel::gtk
