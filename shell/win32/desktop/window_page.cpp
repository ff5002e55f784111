#include "desktop/window_page.hpp"

#include <string>
#include <utility>

#include "ixel/access.hpp"
#include "ixel/warning.hpp"
#include "page/page_scheme.hpp"

namespace ixel::win32 {

std::unique_ptr<PageView> attach_page(const WindowSettings& settings, HWND window, PageServices& services) {
    const std::string url = page_url(settings.page);
    const std::string label(settings.label);
    PageViewSetup setup{
        .parent = window,
        .url = url,
        .transparent = settings.transparent,
        .wiring = {serve_page_scheme(services.environment, PageScheme{services.assets, origin_of_page(url)}),
                   services.bridge.attach(label), apply_browser_rule(services.policy, label, services.open_url)},
    };
    return std::make_unique<PageView>(services.environment, std::move(setup), [label](Result<void> made) {
        if (!made) warn("the page of the " + label + " window was not made: " + made.error().message);
    });
}

}  // namespace ixel::win32
