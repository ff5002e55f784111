#pragma once
// Reading a small regular file without blocking on special files.
#include <cstddef>
#include <optional>
#include <string>

namespace ixel::gtk {

// The contents of a regular file of at most `max_bytes`; std::nullopt on any
// failure, a special file or a larger file.
std::optional<std::string> read_regular_file(const std::string& path, std::size_t max_bytes);

}  // namespace ixel::gtk
