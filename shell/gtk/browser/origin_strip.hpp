#pragma once
// Off the dashboard the panel shows a strip of the program's own above its
// view: the host of the page shown (marked when it came over plain http) and
// a button back to the dashboard; on the dashboard's origins nothing is
// shown. The strip is a toolkit widget outside the page, so no page can draw
// over it or take it away. The panel's title names the host as well.
#include <webkit2/webkit2.h>

#include <string>

#include "ixel/browser_policy.hpp"

namespace ixel::gtk {

struct OriginStripSetup {
    const BrowserPolicy* policy = nullptr;  // outlives the view
    std::string dashboard_url;              // what the button loads
    std::string back_label;                 // the button's label
};

// `view` is in its window already; the strip goes between them.
void show_origin_off_dashboard(WebKitWebView* view, OriginStripSetup setup);

}  // namespace ixel::gtk
