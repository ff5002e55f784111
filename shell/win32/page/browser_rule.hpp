#pragma once
// The core's browser rule on a page view (ixel/browser_policy.hpp): every
// permission the page asks for, every new window, every download and, in the
// panel, every move of its top page is decided by the same rule as on
// Linux, for the window's label and the page the view last committed (never
// the address it is loading). The engine never opens a window of its own: a
// new window the rule grants, to an http or https address, is handed to
// `open_url` (the default browser); any other is dropped.
#include <functional>
#include <memory>
#include <string>

#include "ixel/browser_policy.hpp"
#include "ixel/navigation_facts.hpp"
#include "page/page_view.hpp"

namespace ixel::win32 {

using OpenUrl = std::function<void(const std::string& url)>;

struct BrowserRuleSetup {
    std::string window_label;
    OpenUrl open_url;
    // The facts of the view's navigations, shared with whoever loads pages
    // of the program's own into it (the panel's "Back" button); made per
    // view when empty.
    std::shared_ptr<NavigationFacts> facts;
    // Told of each document the view commits, with its address.
    std::function<void(const std::string& url)> committed;
};

// `policy` must outlive the page views wired.
PageWiring apply_browser_rule(const BrowserPolicy& policy, BrowserRuleSetup setup);

}  // namespace ixel::win32
