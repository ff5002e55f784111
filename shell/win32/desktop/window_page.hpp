#pragma once
// Where a window gets its page: the desktop calls attach_page once per
// window, right after creating it, with the engine's environment ready.
#include <windows.h>

#include "ixel/settings.hpp"
#include "webview2/com_interfaces.hpp"

namespace ixel::win32 {

struct PageTarget {
    const WindowSettings& settings;  // its label and page
    HWND window;                     // the window the page's view goes in
    webview2::ICoreWebView2Environment& environment;
};

// Nothing yet: the windows show no page (their still first frame, or
// nothing) until the page view is built on this.
void attach_page(const PageTarget& target);

}  // namespace ixel::win32
