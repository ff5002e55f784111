#pragma once
// Answers in the page itself the requests the browser rule refuses to every
// page. The engine holds some requests of a hidden page (geolocation) until
// the page is shown, and the panel starts hidden: a refusal given by the
// page's own script reaches it at once, shown or not.
#include <webkit2/webkit2.h>

namespace ixel::gtk {

// Adds the refusing script to the view's content manager, for every frame:
// call before the view's page loads.
void refuse_in_page(WebKitWebView* view);

}  // namespace ixel::gtk
