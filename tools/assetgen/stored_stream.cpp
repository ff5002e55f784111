// Writing uncompressed Brotli meta-blocks. The format's bits are packed
// least significant first: a stream header with the window size, then per
// block ISLAST=0, the length's nibble count, the length minus one,
// ISUNCOMPRESSED=1, padding to the byte boundary and the bytes themselves;
// last an empty final meta-block (ISLAST=1, ISLASTEMPTY=1).
#include "stored_stream.hpp"

#include <algorithm>

namespace ixel::assetgen {
namespace {

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (used_ == 0) out_.push_back(0);
            out_.back() = static_cast<std::uint8_t>(out_.back() | (((value >> i) & 1u) << used_));
            used_ = (used_ + 1) % 8;
        }
    }
    void pad() { used_ = 0; }

private:
    std::vector<std::uint8_t>& out_;
    int used_ = 0;  // bits taken in the last byte; 0: start a new byte
};

// Nibbles needed for `length - 1`: 4, 5 or 6 (a longer count with a zero top
// nibble is invalid).
int nibbles_for(std::size_t length) {
    const std::size_t value = length - 1;
    if (value < (std::size_t{1} << 16)) return 4;
    if (value < (std::size_t{1} << 20)) return 5;
    return 6;
}

}  // namespace

std::vector<std::uint8_t> stored_stream(std::span<const std::uint8_t> bytes, std::size_t block) {
    block = std::clamp<std::size_t>(block, 1, kMaxStoredBlock);
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size() + bytes.size() / block * 5 + 8);
    BitWriter writer(out);

    // Window bits 10 (code 0b0100001 in seven bits: 1, 000, 010): no
    // back-references are ever made, so the smallest window serves.
    writer.bits(1, 1);
    writer.bits(0, 3);
    writer.bits(2, 3);
    for (std::size_t offset = 0; offset < bytes.size(); offset += block) {
        const std::size_t length = std::min(block, bytes.size() - offset);
        const int nibbles = nibbles_for(length);
        writer.bits(0, 1);                                      // ISLAST
        writer.bits(static_cast<std::uint32_t>(nibbles - 4), 2);  // MNIBBLES
        writer.bits(static_cast<std::uint32_t>(length - 1), nibbles * 4);
        writer.bits(1, 1);  // ISUNCOMPRESSED
        writer.pad();
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                   bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
    }
    writer.bits(1, 1);  // ISLAST
    writer.bits(1, 1);  // ISLASTEMPTY
    return out;
}

}  // namespace ixel::assetgen
