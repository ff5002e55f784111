#pragma once
// What the shell and the built-in operations need of the pages: to serve a
// new web view, and to deliver events. The bridge implements it and is built
// before them, so they call it directly.
#include <webkit2/webkit2.h>

#include <string_view>

#include "ixel/bridge_ids.hpp"
#include "nlohmann/json.hpp"

namespace ixel::gtk {

class Pages {
public:
    virtual ~Pages() = default;

    // Serves a new view: installs the page scripts and the message handler
    // before its page loads.
    virtual void attach(std::string_view window_label, WebKitWebView* view) = 0;

    // A host event to every subscribed page and every host listener of that
    // name. Main thread only.
    virtual void broadcast(std::string_view event, const nlohmann::json& payload) = 0;

    // An event for one page only (its listeners of that name), not for other
    // pages or host listeners; dropped once the page has ended.
    virtual void emit_to_page(PageId page, std::string_view event, const nlohmann::json& payload) = 0;
};

}  // namespace ixel::gtk
