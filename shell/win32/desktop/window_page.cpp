#include "desktop/window_page.hpp"

#include <string>
#include <utility>

#include "ixel/access.hpp"
#include "ixel/warning.hpp"
#include "page/page_scheme.hpp"

namespace ixel::win32 {

std::unique_ptr<PageView> attach_page(const WindowSettings& settings, HWND window, PageServices& services,
                                      PanelTop* top) {
    const std::string url = page_url(settings.page);
    const std::string label(settings.label);
    BrowserRuleSetup rule{.window_label = label, .open_url = services.open_url, .facts = {}, .committed = {}};
    if (top != nullptr) {
        rule.facts = top->facts();
        rule.committed = [top](const std::string& committed) { top->committed(committed); };
    }
    // The rule first: the bridge sees a navigation it cancelled as such.
    PageViewSetup setup{
        .parent = window,
        .url = url,
        .transparent = settings.transparent,
        .wiring = {serve_page_scheme(services.environment, PageScheme{services.assets, origin_of_page(url)}),
                   apply_browser_rule(services.policy, std::move(rule)), services.bridge.attach(label)},
        .compose = {},
        .top_inset = {},
    };
    if (top != nullptr) setup.top_inset = [top] { return top->strip_height(); };
    if (settings.transparent && services.compositor != nullptr) {
        setup.compose = [compositor = services.compositor](HWND target) { return compositor->compose(target); };
    }
    return std::make_unique<PageView>(services.environment, std::move(setup), [label](Result<void> made) {
        if (!made) warn("the page of the " + label + " window was not made: " + made.error().message);
    });
}

std::optional<Compositor> see_through_compositor(webview2::ICoreWebView2Environment& environment) {
    const webview2::ComRef<webview2::ICoreWebView2Environment3> third(
        webview2::query<webview2::ICoreWebView2Environment3>(&environment));
    if (!third) return std::nullopt;
    auto opened = Compositor::open();
    if (!opened) return std::nullopt;
    return std::move(*opened);
}

}  // namespace ixel::win32
