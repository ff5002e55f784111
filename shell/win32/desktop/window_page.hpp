#pragma once
// Where a window gets its page: the desktop makes a window's page view right
// after creating the window, with the engine's environment ready, and keeps
// it for the window's life. The view is served, bridged and held to the
// browser rule by the desktop's one bridge and one rule.
#include <windows.h>

#include <memory>
#include <optional>

#include "ixel/assets.hpp"
#include "ixel/browser_policy.hpp"
#include "desktop/panel_top.hpp"
#include "ixel/settings.hpp"
#include "page/browser_rule.hpp"
#include "page/page_bridge.hpp"
#include "page/page_view.hpp"
#include "page/window_composition.hpp"
#include "webview2/com_interfaces.hpp"

namespace ixel::win32 {

// What every window's page is served with; all of it outlives the views.
struct PageServices {
    webview2::ICoreWebView2Environment& environment;
    AssetTable assets;
    PageBridge& bridge;
    const BrowserPolicy& policy;
    OpenUrl open_url;
    // Set: the see-through windows' pages are composited into their windows
    // (made without a redirection bitmap); null: those windows are layered
    // with their still frames and their pages' windowed views go unseen.
    const Compositor* compositor = nullptr;
};

// The compositor for the see-through windows' pages when the engine makes
// composited views and DirectComposition opens; nothing otherwise (an older
// runtime, or a system whose dcomp.dll cannot make a device, as Wine's), and
// nothing said: the program works on with the layered windows.
std::optional<Compositor> see_through_compositor(webview2::ICoreWebView2Environment& environment);

// The page view of `window`, made for the window's page (composited for a
// see-through window when `services` has a compositor). A view the engine
// does not make is warned about once; the window then stays without its
// page (the bubble keeps its still frame).
// The panel's view (`top` set) also keeps the facts of its navigations
// with `top`, tells it each page committed and leaves its strip's height.
std::unique_ptr<PageView> attach_page(const WindowSettings& settings, HWND window, PageServices& services,
                                      PanelTop* top = nullptr);

}  // namespace ixel::win32
