// Which embedded file answers a request to the program's own origin.
#include "ixel/access.hpp"
#include "ixel/assets.hpp"
#include "ixel/url.hpp"

namespace ixel {

std::optional<AssetEntry> find_served_asset(AssetTable table, std::string_view url, std::string_view method) {
    if (!method.empty() && method != "GET" && method != "HEAD") return std::nullopt;
    if (!is_local_page_url(url)) return std::nullopt;
    const auto parsed = parse_url(url);
    if (!parsed) return std::nullopt;
    return find_asset(table, parsed->path.empty() ? std::string_view("/") : std::string_view(parsed->path));
}

}  // namespace ixel
