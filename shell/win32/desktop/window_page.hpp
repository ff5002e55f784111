#pragma once
// Where a window gets its page: the desktop makes a window's page view right
// after creating the window, with the engine's environment ready, and keeps
// it for the window's life. The view is served, bridged and held to the
// browser rule by the desktop's one bridge and one rule.
#include <windows.h>

#include <memory>

#include "ixel/assets.hpp"
#include "ixel/browser_policy.hpp"
#include "ixel/settings.hpp"
#include "page/browser_rule.hpp"
#include "page/page_bridge.hpp"
#include "page/page_view.hpp"
#include "webview2/com_interfaces.hpp"

namespace ixel::win32 {

// What every window's page is served with; all of it outlives the views.
struct PageServices {
    webview2::ICoreWebView2Environment& environment;
    AssetTable assets;
    PageBridge& bridge;
    const BrowserPolicy& policy;
    OpenUrl open_url;
};

// The page view of `window`, made for the window's page. A view the engine
// does not make is warned about once; the window then stays without its
// page (the bubble keeps its still frame).
std::unique_ptr<PageView> attach_page(const WindowSettings& settings, HWND window, PageServices& services);

}  // namespace ixel::win32
