// Matching page URLs against the server patterns of the access rules.
#include "ixel/url_pattern.hpp"

namespace ixel {

std::optional<UrlPattern> parse_url_pattern(std::string_view text) {
    constexpr std::string_view kAnyPath = "/*";
    if (text.size() <= kAnyPath.size() || !text.ends_with(kAnyPath)) return std::nullopt;
    // "<server>/*" is read as the URL "<server>/", which must then carry
    // nothing but the server.
    std::string server(text.substr(0, text.size() - 1));
    const auto url = parse_url(server);
    if (!url || url->path != "/" || url->query || url->fragment || !url->username.empty() ||
        !url->password.empty() || server.find('@') != std::string::npos) {
        return std::nullopt;
    }
    return pattern_for_server_of(*url);
}

UrlPattern pattern_for_server_of(const Url& url) { return UrlPattern{url.scheme, url.host, url.port}; }

std::string to_string(const UrlPattern& pattern) {
    std::string text = pattern.scheme + "://" + pattern.host;
    if (pattern.port) text += ":" + std::to_string(*pattern.port);
    return text + "/*";
}

bool matches(const UrlPattern& pattern, const Url& url) {
    return url.scheme == pattern.scheme && url.host == pattern.host && url.port == pattern.port;
}

bool matches(const UrlPattern& pattern, std::string_view url) {
    const auto parsed = parse_url(url);
    return parsed && matches(pattern, *parsed);
}

}  // namespace ixel
