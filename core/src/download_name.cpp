#include "ixel/download_name.hpp"

#include <algorithm>

namespace ixel {

std::string unused_file_name(std::string_view suggested, const std::function<bool(const std::string&)>& taken) {
    std::string name(suggested);
    std::ranges::replace(name, '/', '_');
    std::ranges::replace(name, '\\', '_');
    if (name.empty() || name == "." || name == "..") name = "download";
    if (!taken(name)) return name;

    const auto dot = name.rfind('.');
    const bool has_extension = dot != std::string::npos && dot > 0;
    const std::string stem = has_extension ? name.substr(0, dot) : name;
    const std::string extension = has_extension ? name.substr(dot) : "";
    for (unsigned n = 1;; ++n) {
        std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace ixel
