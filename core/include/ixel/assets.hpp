#pragma once
// The table of files built into the executable and how a request path of the
// program's own page origin finds one of them.
//
// Each entry holds one file below the page folder, keyed by its path with a
// leading "/" ("/bubble.html"), its bytes stored as one Brotli stream, and the
// length those bytes expand to. The table is made at build time
// (tools/assetgen) and never changes at run time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ixel {

struct AssetEntry {
    std::string_view path;
    std::span<const std::uint8_t> brotli;
    std::uint64_t size = 0;  // bytes of the expanded file
};

using AssetTable = std::span<const AssetEntry>;

// The entry that answers `request_path` (the URL path, leading "/" included,
// without query or fragment). One trailing "/" is dropped; when the rest is
// not a key, the same path with ".html" added, with "/index.html" added, and
// "/index.html" itself are tried in that order. Keys match exactly and
// case-sensitively; nothing is decoded or normalised, so "..", doubled
// slashes and percent-escapes only ever match a key written that way.
std::optional<AssetEntry> find_asset(AssetTable table, std::string_view request_path) noexcept;

// The entry that a request to the program's own origin is answered with:
// only reads (GET, HEAD, or no method, as navigations may come) of a URL at
// kLocalOrigin, found by find_asset from the URL's path. nullopt: answer
// "not found", with no body.
std::optional<AssetEntry> find_served_asset(AssetTable table, std::string_view url, std::string_view method);

// Upper bound for one expanded file; the largest embedded file (the speech
// model archive) is about 41 MB.
inline constexpr std::size_t kMaxExpandedAssetBytes = std::size_t{512} * 1024 * 1024;

// Expansion needs the Brotli decoder (core/src/assets_brotli.cpp): the
// Windows build, which has none, leaves expand_brotli, load_asset and the AssetReader out.

// Expands one complete Brotli stream. A corrupt or truncated stream, trailing
// bytes after the stream's end, or output beyond `max_bytes` give nullopt.
std::optional<std::vector<std::uint8_t>> expand_brotli(std::span<const std::uint8_t> stream,
                                                       std::size_t max_bytes = kMaxExpandedAssetBytes);

// The content type served for a key, chosen by its file name extension
// ("text/html; charset=utf-8" for pages, "application/gzip" for .gz files,
// "application/octet-stream" for anything unknown).
std::string_view content_type_for(std::string_view path) noexcept;

// A file ready to serve: its key, content type and expanded bytes.
struct LoadedAsset {
    std::string_view path;
    std::string_view content_type;
    std::vector<std::uint8_t> bytes;
};

// find_asset, then expand_brotli; a stream that fails to expand counts as
// not found.
std::optional<LoadedAsset> load_asset(AssetTable table, std::string_view request_path);

}  // namespace ixel
