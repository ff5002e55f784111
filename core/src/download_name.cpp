#include "ixel/download_name.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "ixel/shown_text.hpp"

namespace ixel {
namespace {

constexpr std::string_view kFallback = "download";
// Path separators and what Windows refuses in a file name.
constexpr std::string_view kReplaced = "/\\<>:\"|?*";
// Windows opens a device for these names, whatever follows their first dot.
constexpr std::array<std::string_view, 22> kDeviceNames{
    "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
    "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

bool is_device_name(std::string_view name) {
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    std::ranges::transform(base, base.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::ranges::find(kDeviceNames, base) != kDeviceNames.end();
}

// The extension: from the last dot that is not the first character.
std::size_t extension_start(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

// At most `bytes` bytes of `text`, not cutting a UTF-8 character.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

std::string within_length(const std::string& name) {
    if (name.size() <= kMaxDownloadNameBytes) return name;
    const std::size_t dot = extension_start(name);
    // An extension longer than a few words is no extension to keep.
    const std::string_view extension =
        name.size() - dot <= kMaxDownloadNameBytes / 4 ? std::string_view(name).substr(dot) : std::string_view();
    const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
    return std::string(utf8_prefix(stem, kMaxDownloadNameBytes - extension.size())) + std::string(extension);
}

}  // namespace

std::string download_file_name(std::string_view suggested) {
    std::string name = without_controls(suggested);
    std::ranges::replace_if(name, [](char c) { return kReplaced.find(c) != std::string_view::npos; }, '_');
    const auto leading = name.find_first_not_of(". ");
    const bool had_leading_dot = leading != 0 && name.find('.') < leading;
    name.erase(0, std::min(leading, name.size()));
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (name.empty()) return std::string(kFallback);
    // ".pdf" was a name of an extension alone: keep it as one.
    if (had_leading_dot && name.find('.') == std::string::npos) name = std::string(kFallback) + "." + name;
    if (is_device_name(name)) name.insert(0, "_");
    name = within_length(name);
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    return name.empty() ? std::string(kFallback) : name;
}

std::string unused_file_name(std::string_view suggested, const std::function<bool(const std::string&)>& taken) {
    const std::string name = download_file_name(suggested);
    if (!taken(name)) return name;
    const std::size_t dot = extension_start(name);
    const std::string stem = name.substr(0, dot);
    const std::string extension = name.substr(dot);
    for (unsigned n = 1;; ++n) {
        std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace ixel
