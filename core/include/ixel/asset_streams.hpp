#pragma once
// The rule for the page scheme's responses that expand a long embedded file
// as the engine reads it: each view runs a bounded number of them at once,
// and one whose reader has stopped taking data is dropped after a while, its
// decoder freed. Without it a page could start hundreds of reads of the
// largest file and never take their bytes, each holding a decoder and its
// window in this process. The schemes of both desktops apply it; time is
// passed in so the rule runs without a clock.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ixel/asset_reader.hpp"
#include "ixel/assets.hpp"
#include "ixel/bridge_ids.hpp"
#include "ixel/result.hpp"

namespace ixel {

// A file of at least this many bytes is a long one; shorter files are read
// out before they could pile up.
inline constexpr std::uint64_t kLongAssetBytes = std::uint64_t{1} << 20;
// Long files that one view may be reading at the same time.
inline constexpr std::size_t kMaxLongStreamsPerView = 4;
// A long file whose reader took nothing for this long is dropped.
inline constexpr std::chrono::seconds kStalledStreamAfter{30};
// How often a desktop asks for the stalled streams while long ones run.
inline constexpr std::chrono::seconds kStalledStreamCheck{5};

using StreamClock = std::chrono::steady_clock;

// One response's reading of an embedded file.
class ServedStream {
public:
    ServedStream(const AssetEntry& entry, StreamClock::time_point now);

    // As AssetReader::read, noting when the reader last took data. Once the
    // stream was dropped, an Error that says so.
    Result<std::size_t> read(std::span<std::uint8_t> out, StreamClock::time_point now);

    // Stored bytes passed so far: they are never looked at again.
    std::size_t stored_passed() const noexcept { return passed_; }
    // Whether it is long, and still being read (not read to its end, not
    // failed, not dropped).
    bool long_file() const noexcept { return long_; }
    bool running() const noexcept;
    bool dropped() const noexcept { return dropped_; }

    // Told once when the stream is dropped, so a desktop can wake a read
    // that waits on it; set by the desktop's stream.
    void on_dropped(std::function<void()> told) { told_ = std::move(told); }

private:
    friend class AssetStreams;
    void drop();

    std::size_t stored_size_;
    std::optional<AssetReader> reader_;  // gone once dropped
    StreamClock::time_point last_taken_;
    std::size_t passed_ = 0;
    bool long_ = false;
    bool dropped_ = false;
    bool failed_ = false;
    std::function<void()> told_;
};

// The streams of the page scheme, by the view that asked; used on the main
// thread only.
class AssetStreams {
public:
    // A stream of `entry` for a request of `view`. A long file is refused,
    // with the reason, while the view has kMaxLongStreamsPerView of them
    // running.
    Result<std::shared_ptr<ServedStream>> open(ViewRef view, const AssetEntry& entry, StreamClock::time_point now);

    // Drops each running long stream whose reader took nothing for
    // kStalledStreamAfter: its decoder goes, its next read fails, and its
    // place is free. Returns how many were dropped.
    std::size_t drop_stalled(StreamClock::time_point now);

    // Long streams running, for one view and for all.
    std::size_t running(ViewRef view);
    std::size_t running();

private:
    void forget_ended();

    std::map<ViewRef, std::vector<std::weak_ptr<ServedStream>>> long_streams_;
};

}  // namespace ixel
