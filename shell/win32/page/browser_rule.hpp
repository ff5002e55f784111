#pragma once
// The core's browser rule on a page view (ixel/browser_policy.hpp): every
// permission the page asks for, every new window and every download is
// decided by the same rule as on Linux, for the window's label and the
// view's page. The engine never opens a window of its own: a new window the
// rule grants, to an http or https address, is handed to `open_url` (the
// default browser); any other is dropped.
#include <functional>
#include <string>

#include "ixel/browser_policy.hpp"
#include "page/page_view.hpp"

namespace ixel::win32 {

using OpenUrl = std::function<void(const std::string& url)>;

// `policy` must outlive the page views wired.
PageWiring apply_browser_rule(const BrowserPolicy& policy, std::string window_label, OpenUrl open_url);

}  // namespace ixel::win32
