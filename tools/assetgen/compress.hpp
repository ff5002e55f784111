#pragma once
// Brotli compression of one embedded file.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ixel::assetgen {

// Compresses `bytes` as one Brotli stream. Small files (the pages) get the
// strongest setting; large ones (the gzip model archive, which Brotli barely
// shrinks) a fast one, so the archive packs in about a second instead of
// minutes. nullopt when the encoder fails.
std::optional<std::vector<std::uint8_t>> compress(std::span<const std::uint8_t> bytes);

// The stream embedded for `bytes`: compress's, unless it saves less than an
// eighth (gzip data such as the model archive), then stored_stream's, which
// costs a few bytes per 16 MiB but expands as a plain copy. nullopt when the
// encoder fails.
std::optional<std::vector<std::uint8_t>> embedded_stream(std::span<const std::uint8_t> bytes);

// True when `stream` is one Brotli stream that expands to exactly `original`.
bool expands_to(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> original);

}  // namespace ixel::assetgen
