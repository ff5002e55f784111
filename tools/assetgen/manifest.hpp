#pragma once
// The build's list of embedded files: one line per file, "key<TAB>source
// file<TAB>compressed file", written by CMake when it configures.
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace ixel::assetgen {

struct ManifestEntry {
    std::string key;                 // "/bubble.html"
    std::filesystem::path source;    // the file as written
    std::filesystem::path brotli;    // its compressed copy in the build tree
};

// Why a key cannot serve as a URL path of the page origin, or empty when it
// can: a leading "/", then non-empty segments other than "." and "..", made
// only of characters that a URL carries unescaped (letters, digits, "-", ".",
// "_", "~", "+", "@"). Lookups match keys exactly, so every key must be
// reachable by a request path written the same way.
std::string key_problem(const std::string& key);

// The entries of a manifest text, or an error message naming the bad line.
std::variant<std::vector<ManifestEntry>, std::string> parse_manifest(const std::string& text);

}  // namespace ixel::assetgen
