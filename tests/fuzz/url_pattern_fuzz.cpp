// Feeds arbitrary bytes to the URL parser, the pattern parser and the local
// origin check, and checks that what they accept reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ixel/access.hpp"
#include "ixel/url.hpp"
#include "ixel/url_pattern.hpp"

namespace {

// Aborting makes libFuzzer report the input as a crash, and unlike assert it still works when
// NDEBUG is defined.
void check(bool condition) {
    if (!condition) std::abort();
}

// Query, fragment and port are optionals, so a present but empty query still writes its "?" and
// stays distinct from none. An empty username with password "p" gives ":p@".
std::string serialize(const ixel::Url& url) {
    std::string text = url.scheme + "://";
    if (!url.username.empty() || !url.password.empty()) {
        text += url.username;
        if (!url.password.empty()) text += ":" + url.password;
        text += "@";
    }
    text += url.host;
    if (url.port) text += ":" + std::to_string(*url.port);
    text += url.path;
    if (url.query) text += "?" + *url.query;
    if (url.fragment) text += "#" + *url.fragment;
    return text;
}

bool is_special(const ixel::Url& url) { return url.scheme == "http" || url.scheme == "https"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (const auto url = ixel::parse_url(input)) {
        check(url->scheme == "http" || url->scheme == "https" || url->scheme == "ixel");
        check(!url->host.empty());
        check(!url->port || url->port != ixel::default_port(url->scheme));
        for (char c : url->host) {
            // Bytes from 0x80 up fail on either kind of char: signed they are negative and fail
            // the lower bound, unsigned they fail the upper one.
            check(c > 0x20 && c < 0x7f && c != '/' && c != '?' && c != '#' && c != '@' && c != '\\');
            if (is_special(*url)) check(!(c >= 'A' && c <= 'Z') && c != '%');
        }
        // The server reads back unchanged from its serialized form.
        const auto again = ixel::parse_url(serialize(*url));
        check(again.has_value());
        // Path, query, fragment and credentials are left out of this comparison, so they may
        // change between the two parses.
        check(again->scheme == url->scheme && again->host == url->host && again->port == url->port);
        check(ixel::matches(ixel::pattern_for_server_of(*url), *url));
    }

    if (const auto pattern = ixel::parse_url_pattern(input)) {
        const auto text = ixel::to_string(*pattern);
        check(ixel::parse_url_pattern(text) == pattern);
        check(ixel::matches(*pattern, std::string_view(text.substr(0, text.size() - 1) + "any/path?q#f")));
    }

    if (ixel::page_origin_of(input).is_local()) {
        const auto url = ixel::parse_url(input);
        check(url && url->scheme == "ixel" && url->host == "localhost" && !url->port);
    }
    return 0;
}
