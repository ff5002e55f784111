#pragma once
// A libbrotli decoder instance owned by a unique_ptr.
#include <brotli/decode.h>

#include <memory>

namespace ixel {

struct BrotliDecoderDeleter {
    void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};
using BrotliDecoder = std::unique_ptr<BrotliDecoderState, BrotliDecoderDeleter>;

inline BrotliDecoder make_brotli_decoder() { return BrotliDecoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)}; }

}  // namespace ixel
