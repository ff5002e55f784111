// Reading and checking the manifest of embedded files.
#include "manifest.hpp"

#include <set>
#include <sstream>

namespace ixel::assetgen {
namespace {

constexpr std::size_t kMaxKeyLength = 1024;

bool url_safe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '+' || c == '@';
}

}  // namespace

std::string key_problem(const std::string& key) {
    if (key.empty() || key.front() != '/') return "does not start with '/'";
    if (key.size() > kMaxKeyLength) return "is longer than 1024 characters";
    std::size_t start = 1;
    for (;;) {
        const std::size_t end = key.find('/', start);
        const std::string segment = key.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment.empty()) return "has an empty path segment";
        if (segment == "." || segment == "..") return "has a '.' or '..' segment";
        for (const char c : segment) {
            if (!url_safe(c)) return "has a character that a URL would escape";
        }
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

std::variant<std::vector<ManifestEntry>, std::string> parse_manifest(const std::string& text) {
    std::vector<ManifestEntry> entries;
    std::set<std::string> keys;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.empty()) continue;
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos || line.find('\t', tab2 + 1) != std::string::npos) {
            return "manifest line " + std::to_string(number) + " does not have three tab-separated fields";
        }
        ManifestEntry entry{line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)};
        if (const std::string problem = key_problem(entry.key); !problem.empty()) {
            return "asset path \"" + entry.key + "\" " + problem;
        }
        if (!keys.insert(entry.key).second) return "asset path \"" + entry.key + "\" appears twice";
        if (entry.source.empty() || entry.brotli.empty()) {
            return "manifest line " + std::to_string(number) + " has an empty file name";
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace ixel::assetgen
