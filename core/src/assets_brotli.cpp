// Expansion of one embedded Brotli stream into the file's bytes, and the
// whole-file read of an entry. With asset_reader.cpp, these are the core's
// only users of the Brotli decoder (the Windows build, which has none,
// leaves both files out).
#include <algorithm>
#include <new>

#include "brotli_decoder.hpp"
#include "ixel/assets.hpp"

namespace ixel {
namespace {

constexpr std::size_t kMinCapacity = std::size_t{16} * 1024;

}  // namespace

std::optional<std::vector<std::uint8_t>> expand_brotli(std::span<const std::uint8_t> stream, std::size_t max_bytes) {
    const BrotliDecoder decoder = make_brotli_decoder();
    if (!decoder) return std::nullopt;

    std::vector<std::uint8_t> out;
    try {
        // Most embedded files are pages that expand several times over; the
        // archive is gzip data that Brotli barely shrinks. Start near the likely
        // size and grow geometrically.
        std::size_t capacity = std::min(max_bytes, std::max(stream.size() + stream.size() / 8, kMinCapacity));
        std::size_t produced = 0;

        const std::uint8_t* next_in = stream.data();
        std::size_t available_in = stream.size();
        for (;;) {
            out.resize(capacity);
            std::uint8_t* next_out = out.data() + produced;
            std::size_t available_out = capacity - produced;
            const BrotliDecoderResult result =
                BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
            produced = capacity - available_out;

            switch (result) {
                case BROTLI_DECODER_RESULT_SUCCESS:
                    // One stream and nothing after it.
                    if (available_in != 0) return std::nullopt;
                    out.resize(produced);
                    return out;
                case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                    if (capacity >= max_bytes) return std::nullopt;
                    capacity = capacity > max_bytes / 2 ? max_bytes : capacity * 2;
                    break;
                case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // all input was given: truncated
                case BROTLI_DECODER_RESULT_ERROR:
                default:
                    return std::nullopt;
            }
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;  // an output this large cannot be held
    }
}

std::optional<LoadedAsset> load_asset(AssetTable table, std::string_view request_path) {
    const auto entry = find_asset(table, request_path);
    if (!entry) return std::nullopt;
    auto bytes = expand_brotli(entry->brotli);
    if (!bytes) return std::nullopt;
    return LoadedAsset{entry->path, content_type_for(entry->path), std::move(*bytes)};
}

}  // namespace ixel
