#include "ixel/open_url.hpp"

#include <algorithm>
#include <string>

namespace ixel {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Only printable ASCII without space may reach the opener: a URL as browsers
// write it is percent-encoded with an ASCII host, so control characters,
// white space (ASCII or Unicode) and raw non-ASCII bytes mean the text is not
// such a URL. A backslash is read as a slash by some parsers and not by others.
bool has_forbidden_byte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b <= 0x20 || b >= 0x7f || c == '\\';
    });
}

// The host of an authority "user@host:port" / "[v6]:port" is not empty.
bool has_host(std::string_view authority) {
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        return close != std::string_view::npos && close > 1;
    }
    return !authority.empty() && authority.front() != ':';
}

}  // namespace

bool is_openable_web_url(std::string_view url) {
    if (has_forbidden_byte(url)) return false;
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view scheme = url.substr(0, colon);
    if (!equals_ignoring_case(scheme, "http") && !equals_ignoring_case(scheme, "https")) return false;
    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) return false;
    rest.remove_prefix(2);
    return has_host(rest.substr(0, rest.find_first_of("/?#")));
}

void open_external(App& app, std::string_view url) {
    if (!is_openable_web_url(url)) return;
    (void)app.shell.open_uri(std::string(url));
}

}  // namespace ixel
