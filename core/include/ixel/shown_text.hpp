#pragma once
// Text that a page supplies and the program shows outside the page (window
// titles, file names, notifications), made so that it cannot pass for
// something else.
#include <string>
#include <string_view>

namespace ixel {

// `text` (UTF-8) without control characters (C0, DEL, C1) and without the
// characters that change the direction of what follows (U+061C, U+200E,
// U+200F, U+202A-U+202E, U+2066-U+2069): a page's "\u202Efdp.exe" cannot show
// as "exe.pdf", nor push a host named beside it out of sight. Other bytes are
// kept as they are.
std::string without_controls(std::string_view text);

// `text` with '&', '<' and '>' written as entities, so that a reader of
// simple markup (the desktop notification service's bodies) shows it as it
// is and finds no tags or links in it.
std::string markup_escaped(std::string_view text);

}  // namespace ixel
