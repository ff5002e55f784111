#pragma once
// A window's web view: the engine's controller made for the window, filling
// its client area, with the program's view settings, navigated to the
// window's page. A windowed view is the engine's own child window; a
// composited one (the see-through windows', when DirectComposition draws
// them) draws into the window's root visual, and the window hands it the
// mouse (page/composited_input). What serves and bridges the page is wired
// onto the view (PageWiring) before its first navigation. Teardown removes every handler
// by its token, closes the controller and gives back every reference.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ixel/result.hpp"
#include "page/window_composition.hpp"
#include "webview2/com_object.hpp"
#include "webview2/event_handler.hpp"

namespace ixel::win32 {

// Registers a piece of the page's service on the new view, before it
// navigates; whatever it registers goes with the view.
using PageWiring = std::function<void(webview2::ICoreWebView2* view, webview2::Registrations& registrations)>;

struct PageViewSetup {
    HWND parent = nullptr;
    std::string url;           // the window's page (ixel/access.hpp's page_url)
    bool transparent = false;  // the bubble's and the HUD's: no default background
    std::vector<PageWiring> wiring;
    // Set: the view is composited into the visual this makes for `parent`
    // (a window without a redirection bitmap); empty: a windowed view.
    ComposeWindow compose;
    // Set: the height left free at the top of the parent's client area
    // (the panel's origin strip), read at each fit.
    std::function<int()> top_inset;
};

// Told once: the view is made and navigating, or why not.
using PageViewReady = std::function<void(Result<void>)>;

class PageView {
public:
    // Asks `environment` for the controller; `ready` hears of the outcome
    // from the message loop, exactly once, also when the engine refuses or
    // lets go of the request (not when the PageView goes first).
    PageView(webview2::ICoreWebView2Environment& environment, PageViewSetup setup, PageViewReady ready);
    ~PageView();
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    // Sizes the view to the parent's client area again (after WM_SIZE or
    // a DPI change).
    void fit_to_parent();
    // Shows or hides the view (also before it is made): a hidden page gets
    // the "hidden" visibility state and the engine throttles it.
    void set_visible(bool visible);
    // The web view; null until ready.
    webview2::ICoreWebView2* web_view() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace ixel::win32
