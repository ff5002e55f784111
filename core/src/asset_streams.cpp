// How many long embedded files a view reads at once, and when a stalled one
// is dropped.
#include "ixel/asset_streams.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace ixel {

// Creation counts as the first sign of life, so a stream that is never read can stall as well.
// Whether it is long depends on the expanded size, not the stored one.
ServedStream::ServedStream(const AssetEntry& entry, StreamClock::time_point now)
    : stored_size_(entry.brotli.size()), reader_(std::in_place, entry), last_taken_(now),
      long_(entry.size >= kLongAssetBytes) {}

// A stream stops counting once its last byte is out, even before a further read has confirmed the
// end.
bool ServedStream::running() const noexcept {
    return !dropped_ && !failed_ && reader_ && reader_->produced() < reader_->size();
}

Result<std::size_t> ServedStream::read(std::span<std::uint8_t> out, StreamClock::time_point now) {
    // Must come first, because drop() has already destroyed the reader used below.
    if (dropped_) {
        return fail("dropped: the reader took no data for ", std::to_string(kStalledStreamAfter.count()), " s");
    }
    last_taken_ = now;
    auto got = reader_->read(out);
    if (!got) failed_ = true;
    passed_ = stored_size_ - reader_->input_left();
    return got;
}

void ServedStream::drop() {
    dropped_ = true;
    reader_.reset();  // the decoder and its window go now, whoever still holds the stream
    // The callback is cleared before it is called, so it runs once at most, and it finds the
    // stream already dropped.
    if (auto told = std::exchange(told_, nullptr)) told();
}

Result<std::shared_ptr<ServedStream>> AssetStreams::open(ViewRef view, const AssetEntry& entry,
                                                         StreamClock::time_point now) {
    auto stream = std::make_shared<ServedStream>(entry, now);
    // Short files are neither counted nor remembered.
    if (!stream->long_file()) return stream;
    if (running(view) >= kMaxLongStreamsPerView) {
        return fail("this page reads ", std::to_string(kMaxLongStreamsPerView),
                    " long files already; one must end before another starts");
    }
    // Only a weak reference is kept: the caller owns the stream, and letting go of it frees the
    // slot.
    long_streams_[view].push_back(stream);
    return stream;
}

std::size_t AssetStreams::drop_stalled(StreamClock::time_point now) {
    std::vector<std::shared_ptr<ServedStream>> stalled;
    for (const auto& [view, streams] : long_streams_) {
        for (const auto& weak : streams) {
            auto stream = weak.lock();
            if (stream && stream->running() && now - stream->last_taken_ >= kStalledStreamAfter) {
                stalled.push_back(std::move(stream));
            }
        }
    }
    // Dropped after the walk: a desktop's wake-up may end a stream at once.
    for (const auto& stream : stalled) stream->drop();
    // Dropped streams no longer run, so this clears them from the table along with any that ended
    // by themselves.
    forget_ended();
    return stalled.size();
}

// Ended streams are purged first, which makes the list's size the count.
std::size_t AssetStreams::running(ViewRef view) {
    forget_ended();
    const auto it = long_streams_.find(view);
    return it == long_streams_.end() ? 0 : it->second.size();
}

std::size_t AssetStreams::running() {
    forget_ended();
    std::size_t count = 0;
    for (const auto& [view, streams] : long_streams_) count += streams.size();
    return count;
}

void AssetStreams::forget_ended() {
    for (auto it = long_streams_.begin(); it != long_streams_.end();) {
        std::erase_if(it->second, [](const std::weak_ptr<ServedStream>& weak) {
            const auto stream = weak.lock();
            return !stream || !stream->running();
        });
        // Views without streams lose their entry; erase hands back the next iterator, so the walk
        // stays valid.
        it = it->second.empty() ? long_streams_.erase(it) : std::next(it);
    }
}

}  // namespace ixel
