#pragma once
// Reading one embedded file piece by piece, as its stored stream expands, so
// serving a file never holds more of it than the piece being handed on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "ixel/assets.hpp"
#include "ixel/result.hpp"

namespace ixel {

class AssetReader {
public:
    // Reads `entry`'s stream, which must expand to exactly `entry.size` bytes.
    explicit AssetReader(const AssetEntry& entry);
    ~AssetReader();
    AssetReader(AssetReader&&) noexcept;
    AssetReader& operator=(AssetReader&&) noexcept;
    AssetReader(const AssetReader&) = delete;
    AssetReader& operator=(const AssetReader&) = delete;

    // Expands the next bytes of the file into `out` and returns how many it
    // wrote: at least one while the file has bytes left and `out` has room,
    // 0 once the whole file has been read and the stream has ended. A corrupt
    // or truncated stream, one that expands to more or fewer bytes than the
    // entry's size, or bytes after the stream's end are an Error, and so is
    // every later read: a short file is never reported complete.
    Result<std::size_t> read(std::span<std::uint8_t> out);

    std::uint64_t size() const noexcept { return size_; }
    std::uint64_t produced() const noexcept { return produced_; }
    // Stored bytes not yet taken in: the reader never looks at the first
    // `entry.brotli.size() - input_left()` bytes again.
    std::size_t input_left() const noexcept { return input_.size(); }

private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
    std::span<const std::uint8_t> input_;
    std::uint64_t size_;
    std::uint64_t produced_ = 0;
    bool ended_ = false;
    std::optional<Error> failure_;

    Result<std::size_t> failed(Error error);
    Result<std::size_t> finish();
};

}  // namespace ixel
