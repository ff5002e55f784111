// Content type of an embedded file, chosen by its file name extension.
#include <algorithm>
#include <array>
#include <cctype>

#include "ixel/assets.hpp"

namespace ixel {
namespace {

struct TypeByExtension {
    std::string_view extension;  // lower case, without the dot
    std::string_view content_type;
};

// The declared size has to equal the number of rows. More rows than the size fail to compile,
// while fewer leave empty rows at the end, and an empty extension would match a name such as
// "file." and return an empty type.
constexpr std::array<TypeByExtension, 22> kTypes{{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"txt", "text/plain; charset=utf-8"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"wasm", "application/wasm"},
    {"wav", "audio/wav"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},
    {"gz", "application/gzip"},
    {"tgz", "application/gzip"},
}};

constexpr std::string_view kUnknown = "application/octet-stream";

}  // namespace

// Looks at the last path segment only: "/a.b/readme" has no extension, and "/js/app.min.JS" is
// judged by "JS". The returned view points at a string literal, so it outlives `path`.
std::string_view content_type_for(std::string_view path) noexcept {
    const std::size_t name_start = path.find_last_of('/') + 1;  // npos + 1 == 0
    const std::string_view name = path.substr(name_start);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return kUnknown;  // no extension, or a dot file
    const std::string_view extension = name.substr(dot + 1);

    for (const TypeByExtension& type : kTypes) {
        // Only the request side is lowered, so an upper-case table row would never match. The cast
        // keeps negative chars out of std::tolower.
        if (std::ranges::equal(extension, type.extension, [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return type.content_type;
        }
    }
    return kUnknown;
}

}  // namespace ixel
