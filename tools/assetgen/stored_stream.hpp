#pragma once
// A Brotli stream that stores its bytes as they are.
#include <cstdint>
#include <span>
#include <vector>

namespace ixel::assetgen {

// Largest length of one uncompressed meta-block (24 bits of length).
inline constexpr std::size_t kMaxStoredBlock = std::size_t{1} << 24;

// `bytes` as one valid Brotli stream made only of uncompressed meta-blocks
// of at most `block` bytes (1 to kMaxStoredBlock), with the smallest window,
// so expanding it is a copy and the decoder needs little memory.
std::vector<std::uint8_t> stored_stream(std::span<const std::uint8_t> bytes, std::size_t block = kMaxStoredBlock);

}  // namespace ixel::assetgen
