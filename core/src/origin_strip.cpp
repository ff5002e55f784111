/*
 * Shows the strip when the committed page is not the dashboard; its host label then also goes into
 * the window title, while on the dashboard the host is empty.
 */
#include "ixel/origin_strip.hpp"

#include "ixel/settings.hpp"

namespace ixel {

std::string back_label(std::string_view product_name) { return "Back to " + std::string(product_name); }

OriginStrip origin_strip(const BrowserPolicy& policy, std::string_view committed_url, std::string_view panel_title) {
    const bool away = !is_dashboard(policy, Asker{kPanel, committed_url});
    std::string host = away ? origin_label(committed_url) : std::string();
    std::string title = window_title(panel_title, host);
    return OriginStrip{.shown = away, .host = std::move(host), .title = std::move(title)};
}

}  // namespace ixel
