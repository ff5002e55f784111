#include "ixel/open_url.hpp"

#include <algorithm>
#include <string>

#include "ixel/url.hpp"

namespace ixel {
namespace {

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

}  // namespace

// A web URL by the program's URL parser, and written in the one form that
// every opener reads alike: the parser, like a browser, also reads
// "https:host" and "https:///host" as naming "host", but the text goes to the
// opener unchanged and not every opener reads it so.
bool is_openable_web_url(std::string_view url) {
    if (has_forbidden_byte(url) || !parse_web_url(url)) return false;
    const std::string_view rest = url.substr(url.find(':') + 1);
    return rest.starts_with("//") && !rest.substr(2).starts_with('/');
}

void open_external(App& app, std::string_view url) {
    if (!is_openable_web_url(url)) return;
    (void)app.shell.open_uri(std::string(url));
}

}  // namespace ixel
