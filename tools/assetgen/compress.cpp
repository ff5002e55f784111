// Brotli compression and the round-trip check of each embedded file.
#include "compress.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <memory>

#include "stored_stream.hpp"

namespace ixel::assetgen {
namespace {

constexpr std::size_t kStrongLimit = std::size_t{1} << 20;

struct EncoderDeleter {
    void operator()(BrotliEncoderState* state) const noexcept { BrotliEncoderDestroyInstance(state); }
};
struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> compress(std::span<const std::uint8_t> bytes) {
    const std::unique_ptr<BrotliEncoderState, EncoderDeleter> encoder{
        BrotliEncoderCreateInstance(nullptr, nullptr, nullptr)};
    if (!encoder) return std::nullopt;

    const bool small = bytes.size() <= kStrongLimit;
    BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY, small ? BROTLI_MAX_QUALITY : 5);
    BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN, small ? BROTLI_DEFAULT_WINDOW : BROTLI_MAX_WINDOW_BITS);
    BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_SIZE_HINT,
                              static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), 1u << 30)));

    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
    if (out.empty()) out.resize(bytes.size() + 1024);  // the bound overflowed; the loop grows it
    std::size_t produced = 0;
    const std::uint8_t* next_in = bytes.data();
    std::size_t available_in = bytes.size();
    for (;;) {
        std::uint8_t* next_out = out.data() + produced;
        std::size_t available_out = out.size() - produced;
        if (!BrotliEncoderCompressStream(encoder.get(), BROTLI_OPERATION_FINISH, &available_in, &next_in,
                                         &available_out, &next_out, nullptr)) {
            return std::nullopt;
        }
        produced = out.size() - available_out;
        if (BrotliEncoderIsFinished(encoder.get())) break;
        if (available_out == 0) out.resize(out.size() * 2);
    }
    out.resize(produced);
    return out;
}

std::optional<std::vector<std::uint8_t>> embedded_stream(std::span<const std::uint8_t> bytes) {
    auto compressed = compress(bytes);
    if (!compressed) return std::nullopt;
    if (compressed->size() <= bytes.size() - bytes.size() / 8) return compressed;
    return stored_stream(bytes);
}

bool expands_to(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> original) {
    const std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder{
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
    if (!decoder) return false;

    std::vector<std::uint8_t> chunk(std::size_t{1} << 20);
    std::size_t compared = 0;
    const std::uint8_t* next_in = stream.data();
    std::size_t available_in = stream.size();
    for (;;) {
        std::uint8_t* next_out = chunk.data();
        std::size_t available_out = chunk.size();
        const BrotliDecoderResult result =
            BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        const std::size_t got = chunk.size() - available_out;
        if (got > original.size() - compared ||
            !std::equal(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got), original.begin() + static_cast<std::ptrdiff_t>(compared))) {
            return false;
        }
        compared += got;
        if (result == BROTLI_DECODER_RESULT_SUCCESS) return available_in == 0 && compared == original.size();
        if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return false;
    }
}

}  // namespace ixel::assetgen
