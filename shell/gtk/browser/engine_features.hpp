#pragma once
// Engine features of the dashboard's view. The panel is hidden most of the
// day while the assistant listens and speaks: by default the engine holds a
// capture request from a hidden page until it has the focus (so it never
// settles) and slows a hidden page's timers.
#include <webkit2/webkit2.h>

namespace ixel::gtk {

// Turns both off in the view's own settings; call before its page loads.
void keep_running_when_hidden(WebKitWebView* view);

}  // namespace ixel::gtk
