#pragma once
// The panel as the assistant's browser: answers what pages ask of the engine
// (permissions, pop-ups, notifications), keeps the panel's top page as the
// rule allows and shows whose page it is, recovers a dashboard that could not
// be loaded, acts on the browser keys and puts downloads away. Every
// decision comes from the core's rule (ixel/browser_policy.hpp); this role
// only wires it to the engine.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ixel/browser_policy.hpp"

namespace ixel::gtk {

struct BrowserSetup {
    BrowserPolicy policy;
    std::string product_name;  // the sender of the desktop notifications
    std::string icon_name;     // their icon, from the icon theme
    std::function<void()> bring_up_panel;  // a notification's activation
    std::string dashboard_url;             // what the panel goes back to from another page
};

class Browser {
public:
    // Connects to the context: call before any page runs.
    Browser(BrowserSetup setup, WebKitWebContext* context);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // A new window's view, before its page loads.
    void watch(std::string_view label, WebKitWebView* view);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ixel::gtk
