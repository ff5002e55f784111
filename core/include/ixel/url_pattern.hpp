#pragma once
// URL patterns of the access rules: "<scheme>://<host>[:<port>]/*". Scheme,
// host and port must equal the URL's after both are parsed and normalised;
// any path, query and fragment are admitted. Userinfo in the URL plays no
// part: the pattern names a server, and a page's rights follow its server.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ixel/url.hpp"

namespace ixel {

struct UrlPattern {
    std::string scheme;
    std::string host;  // normalised as by parse_url
    std::optional<std::uint16_t> port;  // empty for the scheme's default port

    friend bool operator==(const UrlPattern&, const UrlPattern&) = default;
};

// Reads "<scheme>://<host>[:<port>]/*". Anything else (another path, a
// query, a fragment, userinfo, an unparsable URL) answers std::nullopt.
std::optional<UrlPattern> parse_url_pattern(std::string_view text);

// The pattern that admits every page on the server of `url`: same scheme,
// host and port, any path.
UrlPattern pattern_for_server_of(const Url& url);

// The pattern's text form, "<scheme>://<host>[:<port>]/*".
std::string to_string(const UrlPattern& pattern);

bool matches(const UrlPattern& pattern, const Url& url);
// False for URLs that parse_url refuses.
bool matches(const UrlPattern& pattern, std::string_view url);

}  // namespace ixel
