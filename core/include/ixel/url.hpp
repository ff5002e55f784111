#pragma once
// A small URL parser for the three schemes whose pages the program hosts:
// http, https and the program's own scheme ixel. It follows the WHATWG URL
// rules for splitting a URL into scheme, userinfo, host, port, path, query
// and fragment, and for normalising the host of http and https URLs (percent
// decoding, ASCII lower case, IPv4 numbers in any accepted notation, IPv6
// literals), so that two URLs naming the same server compare equal.
//
// It is deliberately stricter than a browser: any byte outside printable
// ASCII is refused (the engine hands out URLs already percent-encoded and
// with host names in their ASCII form), and so is every other scheme.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ixel {

struct Url {
    std::string scheme;    // lower case: "http", "https" or "ixel"
    std::string username;  // raw, as written
    std::string password;  // raw, as written
    // http/https: the normalised host (lower-case domain, dotted IPv4, or a
    // bracketed canonical IPv6 literal). ixel: the host as written.
    std::string host;
    // The port as written, unless it is the scheme's default (then empty).
    std::optional<std::uint16_t> port;
    std::string path;  // raw; "/" at least for http and https
    std::optional<std::string> query;     // without the '?'
    std::optional<std::string> fragment;  // without the '#'

    friend bool operator==(const Url&, const Url&) = default;
};

// The longest URL text that parse_url accepts.
inline constexpr std::size_t kMaxUrlLength = 2 * 1024 * 1024;

// Parses an absolute http, https or ixel URL. Answers std::nullopt for
// anything else, for malformed URLs and for URLs it refuses to interpret.
std::optional<Url> parse_url(std::string_view text);

// Parses an absolute http or https URL, as parse_url does; std::nullopt for
// anything else, an ixel URL included. The dashboard URL setting must pass it.
std::optional<Url> parse_web_url(std::string_view text);

// 80 for http, 443 for https, nothing for other schemes.
std::optional<std::uint16_t> default_port(std::string_view scheme);

// True for http and https URLs: pages on the web rather than the program's own.
bool is_web_url(const Url& url);

// The URL's origin as a browser serialises it: "scheme://host", with
// ":port" when the port is not the scheme's default.
std::string origin_of(const Url& url);

}  // namespace ixel
