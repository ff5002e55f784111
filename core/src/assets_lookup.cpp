// Request path to table entry: the exact key, then the ".html",
// "/index.html" and root "/index.html" fallbacks.
#include <array>

#include "ixel/assets.hpp"

namespace ixel {
namespace {

// True when `key` is `base` followed by `suffix`, without building the text.
bool key_is(std::string_view key, std::string_view base, std::string_view suffix) noexcept {
    return key.size() == base.size() + suffix.size() && key.substr(0, base.size()) == base &&
           key.substr(base.size()) == suffix;
}

std::optional<AssetEntry> find_key(AssetTable table, std::string_view base, std::string_view suffix) noexcept {
    for (const AssetEntry& entry : table) {
        if (key_is(entry.path, base, suffix)) return entry;
    }
    return std::nullopt;
}

}  // namespace

std::optional<AssetEntry> find_asset(AssetTable table, std::string_view request_path) noexcept {
    std::string_view path = request_path;
    if (path.ends_with('/')) path.remove_suffix(1);

    struct Candidate {
        std::string_view base;
        std::string_view suffix;
    };
    const std::array<Candidate, 4> candidates{{
        {path, ""},
        {path, ".html"},
        {path, "/index.html"},
        {"", "/index.html"},
    }};
    for (const Candidate& candidate : candidates) {
        if (auto entry = find_key(table, candidate.base, candidate.suffix)) return entry;
    }
    return std::nullopt;
}

}  // namespace ixel
