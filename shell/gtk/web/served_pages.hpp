#pragma once
// Giving back the pages of embedded bytes once they have been served, so a
// large embedded file read once (the speech model) does not stay in the
// program's resident memory afterwards.
#include <cstddef>
#include <cstdint>
#include <span>

namespace ixel::gtk {

// Tracks how far a reader has gone through one embedded byte range and
// releases the pages behind it, a step of at least kStep bytes at a time.
class ServedPages {
public:
    static constexpr std::size_t kStep = std::size_t{1} << 20;

    explicit ServedPages(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // The reader has consumed the first `consumed` bytes.
    void advance(std::size_t consumed);
    // The reader is done: all it consumed goes.
    void finish(std::size_t consumed);

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t released_ = 0;  // bytes_[0, released_) has been given back
};

// Drops this process's mapping of the pages that hold nothing but `bytes`. The bytes
// stay readable: the next touch maps them again from the executable, which
// the page cache usually still holds. Only for read-only embedded data.
void release_served_pages(std::span<const std::uint8_t> bytes);

}  // namespace ixel::gtk
