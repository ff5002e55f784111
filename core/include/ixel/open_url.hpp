#pragma once
// Opening web addresses that pages ask for in the default browser. Only
// absolute http and https URLs leave the program; anything else (other
// schemes such as javascript: or file:, relative paths, text with white space
// or control characters, raw non-ASCII text) is refused silently.
#include <string_view>

#include "ixel/app.hpp"

namespace ixel {

// True for an absolute URL "http://host..." or "https://host..." (scheme
// letters in any case) with a non-empty host, made of printable ASCII only
// (no control character, white space, raw non-ASCII byte or backslash).
bool is_openable_web_url(std::string_view url);

// Hands `url`, unchanged, to the desktop's opener when it passes the check
// above. The opener's outcome is ignored.
void open_external(App& app, std::string_view url);

}  // namespace ixel
