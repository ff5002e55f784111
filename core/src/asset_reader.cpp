// Piecewise expansion of one embedded file, checked against its recorded size.
#include "ixel/asset_reader.hpp"

#include <algorithm>

#include "brotli_decoder.hpp"

namespace ixel {

struct AssetReader::Decoder {
    BrotliDecoder state = make_brotli_decoder();
};

AssetReader::AssetReader(const AssetEntry& entry)
    : decoder_(std::make_unique<Decoder>()), input_(entry.brotli), size_(entry.size) {
    if (!decoder_->state) failure_ = Error{"cannot create a Brotli decoder"};
}

AssetReader::~AssetReader() = default;
AssetReader::AssetReader(AssetReader&&) noexcept = default;
AssetReader& AssetReader::operator=(AssetReader&&) noexcept = default;

Result<std::size_t> AssetReader::failed(Error error) {
    decoder_.reset();  // nothing more is read; its buffers go at once
    failure_ = error;
    return error;
}

// All bytes are out: the stream must end here, with nothing after it.
Result<std::size_t> AssetReader::finish() {
    if (ended_) return std::size_t{0};
    const std::uint8_t* next_in = input_.data();
    std::size_t available_in = input_.size();
    std::size_t available_out = 0;
    std::uint8_t* next_out = nullptr;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder_->state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    input_ = input_.subspan(input_.size() - available_in);
    switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            if (!input_.empty()) return failed(fail("bytes after the end of the stored stream"));
            ended_ = true;
            decoder_.reset();
            return std::size_t{0};
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            return failed(fail("the stored stream expands to more than its ", std::to_string(size_), " bytes"));
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            return failed(fail("the stored stream is truncated"));
        default:
            return failed(fail("the stored stream is corrupt"));
    }
}

Result<std::size_t> AssetReader::read(std::span<std::uint8_t> out) {
    if (failure_) return *failure_;
    if (produced_ == size_) return finish();
    if (out.empty()) return std::size_t{0};

    // Never ask for more than the file has left, so an overlong stream shows
    // as output still pending once the size is reached.
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - produced_));
    const std::uint8_t* next_in = input_.data();
    std::size_t available_in = input_.size();
    std::uint8_t* next_out = out.data();
    std::size_t available_out = room;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder_->state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    const std::size_t written = room - available_out;
    input_ = input_.subspan(input_.size() - available_in);
    switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            if (produced_ + written != size_) {
                return failed(fail("the stored stream ends after ", std::to_string(produced_ + written), " of ",
                                   std::to_string(size_), " bytes"));
            }
            if (!input_.empty()) return failed(fail("bytes after the end of the stored stream"));
            ended_ = true;
            decoder_.reset();
            break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:  // `out`, or what the file has left, is full
            if (written == 0) return failed(fail("the stored stream gives no bytes"));
            break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // every stored byte was taken
            return failed(fail("the stored stream is truncated"));
        default:
            return failed(fail("the stored stream is corrupt"));
    }
    produced_ += written;
    return written;
}

}  // namespace ixel
