/*
 * Feeds Brotli streams with known contents to AssetReader and checks that they come back byte for
 * byte, or fail when the stream is broken or its recorded size is wrong. page_like and noise make
 * the original bytes, the assetgen functions turn them into streams, and entry_of pairs a stream
 * with a size. read_all then drives a reader until it reports zero bytes or an error. Two further
 * tests hold stored streams against libbrotli's own decoder, and the entries of the embedded table
 * against expand_brotli.
 */
#include "ixel/asset_reader.hpp"

#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compress.hpp"
#include "ixel/embedded_assets.hpp"
#include "stored_stream.hpp"

namespace ixel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Text that Brotli shrinks well, and bytes that it does not shrink at all.
Bytes page_like(std::size_t size) {
    Bytes bytes;
    const std::string line = "<div class=\"eye left\"></div> <!-- robot -->\n";
    while (bytes.size() < size) bytes.insert(bytes.end(), line.begin(), line.end());
    // The loop appends whole lines and can overshoot, so the cut gives the exact size, even in the
    // middle of a line.
    bytes.resize(size);
    return bytes;
}

// A xorshift generator with a fixed seed, so each run gets the same bytes. The seed must not be
// zero: shifts and xors of zero stay zero, and the output would then be one repeated byte.
Bytes noise(std::size_t size) {
    Bytes bytes(size);
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return bytes;
}

// The size is passed apart from the stream so that a test can record one that does not match.
AssetEntry entry_of(const Bytes& stream, std::uint64_t size) { return AssetEntry{"/f", stream, size}; }

// Reads the whole entry in pieces of `piece` bytes; the error, if any.
Result<Bytes> read_all(const AssetEntry& entry, std::size_t piece) {
    AssetReader reader(entry);
    Bytes all;
    Bytes buffer(piece);
    for (;;) {
        auto got = reader.read(buffer);
        if (!got) return got.error();
        // Zero bytes without an error means the end; it is the only way out with a result.
        if (*got == 0) return all;
        // Only the first *got bytes belong to this read; the rest of the buffer may still hold
        // bytes of an earlier one.
        all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*got));
    }
}

TEST(AssetReader, ReadsByteExactAcrossPiecesAndMetaBlocks) {
    const Bytes text = page_like(300000);
    const Bytes random = noise(70000);
    struct Case {
        std::string name;
        Bytes original;
        Bytes stream;
    };
    // For the 70000 bytes of noise, blocks of 7 come out even at 10000, while blocks of 4000 leave
    // a short last one: 17 * 4000 = 68000, then 2000.
    const std::vector<Case> cases{
        {"compressed_text", text, *assetgen::compress(text)},
        {"stored_in_7_byte_blocks", random, assetgen::stored_stream(random, 7)},
        {"stored_in_4000_byte_blocks", random, assetgen::stored_stream(random, 4000)},
        {"stored_in_one_block", random, assetgen::stored_stream(random)},
        {"embedded_choice_for_noise", random, *assetgen::embedded_stream(random)},
        {"empty_stored", {}, assetgen::stored_stream({})},
    };
    for (const auto& c : cases) {
        // Pieces of 1 and 3 bytes end inside even a 7-byte block, so the reader must resume there;
        // 1 << 20 is larger than any original here.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4000}, std::size_t{1} << 20}) {
            SCOPED_TRACE(c.name + " in pieces of " + std::to_string(piece));
            const auto read = read_all(entry_of(c.stream, c.original.size()), piece);
            ASSERT_TRUE(read.ok()) << read.error().message;
            EXPECT_TRUE(*read == c.original);
        }
    }
    // Noise is stored: a copy plus a few bytes of headers.
    const auto chosen = *assetgen::embedded_stream(random);
    EXPECT_LT(chosen.size(), random.size() + 16);
    EXPECT_EQ(chosen, assetgen::stored_stream(random));
}

TEST(AssetReader, BadStreamsFailAndNeverLookComplete) {
    const Bytes text = page_like(50000);
    const Bytes packed = *assetgen::compress(text);
    const Bytes stored = assetgen::stored_stream(noise(9000), 4096);
    Bytes trailing = packed;
    trailing.push_back(0);
    Bytes flipped = packed;
    // Inverts all eight bits of the middle byte and leaves the length as it was.
    flipped[flipped.size() / 2] ^= 0xff;
    struct Case {
        std::string name;
        Bytes stream;
        std::uint64_t size;
    };
    // An empty stream fails even with size 0, since an empty file still needs a stream. The last
    // cases use intact streams with a size one too large or one too small, so only the size check
    // can catch them.
    const std::vector<Case> cases{
        {"nothing", {}, 0},
        {"not_brotli", {0xff, 0xff, 0xff, 0xff}, 4},
        {"cut_in_half", {packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2)}, text.size()},
        {"last_byte_missing", {packed.begin(), packed.end() - 1}, text.size()},
        {"stored_cut_inside_a_block", {stored.begin(), stored.begin() + 5000}, 9000},
        {"stored_without_final_block", {stored.begin(), stored.end() - 1}, 9000},
        {"corrupt", flipped, text.size()},
        {"bytes_after_the_end", trailing, text.size()},
        {"longer_than_its_size", packed, text.size() - 1},
        {"empty_stream_with_a_size", {0x06}, 1},
        {"shorter_than_its_size", packed, text.size() + 1},
        {"stored_shorter_than_its_size", stored, 9001},
        {"stored_longer_than_its_size", stored, 8999},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{4000}, std::size_t{1} << 20}) {
            SCOPED_TRACE(c.name + " in pieces of " + std::to_string(piece));
            AssetReader reader(entry_of(c.stream, c.size));
            Bytes buffer(piece);
            // Starts as a success above zero so that the loop makes its first read.
            Result<std::size_t> got = std::size_t{1};
            // The count bounds a reader that never ends; it would still hold a success afterwards
            // and fail the assertion below.
            int reads = 0;
            while (got && *got > 0 && ++reads < 1000000) got = reader.read(buffer);
            ASSERT_FALSE(got.ok()) << "read to the end without an error";
            EXPECT_FALSE(got.error().message.empty());
            EXPECT_FALSE(reader.read(buffer).ok()) << "a later read after the error";
        }
    }
}

// A stored stream at each meta-block length edge expands byte-exact with
// libbrotli's own decoder and through the reader.
TEST(StoredStream, EveryMetaBlockLengthEdgeExpandsByteExact) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    // Brotli writes a meta-block's length less one in 4, 5 or 6 hex digits, so 65536, 1 MiB and 16
    // MiB are the largest each width holds. One byte more needs the next width or, past 16 MiB,
    // another block.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                   std::size_t{65537}, kMiB, kMiB + 1, 16 * kMiB - 1, 16 * kMiB, 16 * kMiB + 1,
                                   32 * kMiB}) {
        SCOPED_TRACE(size);
        const Bytes original = noise(size);
        const Bytes stream = assetgen::stored_stream(original);
        // The spare byte gives room for output that is one too long, which then shows up as a
        // difference from the original.
        Bytes decoded(size + 1);
        // Goes in as the room available and comes back as the number of bytes written.
        std::size_t decoded_size = decoded.size();
        ASSERT_EQ(BrotliDecoderDecompress(stream.size(), stream.data(), &decoded_size, decoded.data()),
                  BROTLI_DECODER_RESULT_SUCCESS);
        decoded.resize(decoded_size);
        EXPECT_TRUE(decoded == original);
        EXPECT_TRUE(assetgen::expands_to(stream, original));
        const auto read = read_all(entry_of(stream, size), 4000);
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_TRUE(*read == original);
    }
}

TEST(AssetReader, EveryEmbeddedEntryReadsAsItsRecordedSize) {
    for (const AssetEntry& entry : embedded_assets()) {
        SCOPED_TRACE(std::string(entry.path));
        const auto expanded = expand_brotli(entry.brotli);
        ASSERT_TRUE(expanded.has_value());
        // The recorded size is checked against a full expansion first, because the reader fails on
        // a size that does not match.
        EXPECT_EQ(entry.size, expanded->size());
        const auto read = read_all(entry, 4000);
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_TRUE(*read == *expanded);
    }
}

}  // namespace
}  // namespace ixel
