#pragma once
// window.open from a view, answered by the browser rule. An opened pop-up is
// a view related to its opener (same session, `opener` kept) in a window of
// its own with a title bar that names the host of its page beside the title:
// the size its page asked for within the monitor, over the opener's window,
// closed by the user, by window.close() and with the opener's window.
#include <webkit2/webkit2.h>

#include <functional>

#include "ixel/browser_policy.hpp"

namespace ixel::gtk {

struct PopupOpener {
    const BrowserPolicy* policy = nullptr;
    // Told about every pop-up's view before its page loads.
    std::function<void(WebKitWebView* popup)> watch;
};

// `opener` must outlive the view.
void open_popups_from(WebKitWebView* view, PopupOpener& opener);

}  // namespace ixel::gtk
