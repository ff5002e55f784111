#pragma once
// How a path is read in each style: its separators and its root. Shared by
// the path arithmetic (paths.cpp) and the well-known directories
// (well_known_directories.cpp).
#include <cstddef>
#include <string>
#include <string_view>

#include "ixel/path_style.hpp"

namespace ixel::paths::syntax {

inline bool is_separator(Style style, char c) { return c == '/' || (style == Style::windows && c == '\\'); }

inline char separator(Style style) { return style == Style::windows ? '\\' : '/'; }

inline bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// The root at the start of a path.
struct Root {
    std::size_t length = 0;  // characters of the path that make it up
    bool absolute = false;   // the path begins at a root folder
    std::string device;      // Windows: "C:" or "\\server\share" when named
};

// POSIX: "/". Windows: "C:\" and "C:" (absolute and drive-relative),
// "\\server\share" with the separator after it, or one separator alone.
Root root_of(Style style, std::string_view path);

// The root as normalized text: "/", "C:\", "C:", "\\server\share\", "\".
std::string root_text(Style style, const Root& root);

// The segments of `path` with "." and ".." applied, joined by the style's
// separator, without root or trailing separator; ".." above the start of a
// relative path is kept, above the root of an absolute one dropped.
std::string collapse(Style style, std::string_view path, bool is_absolute);

// The path normalized ("." for an empty one); the input holds no NUL byte.
std::string normalize(Style style, std::string_view path);

// `dir` and `name` with one separator between them.
std::string join_dir(Style style, std::string_view dir, std::string_view name);

}  // namespace ixel::paths::syntax
