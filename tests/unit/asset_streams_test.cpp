// How many long embedded files a view reads at once, and the dropping of a
// reading whose reader stopped taking data.
#include "ixel/asset_streams.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "compress.hpp"

namespace ixel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::seconds;

Bytes text_of(std::size_t size) {
    const std::string line = "<p>a long embedded file</p>\n";
    Bytes bytes;
    while (bytes.size() < size) bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.resize(size);
    return bytes;
}

// A long file (the limit exactly) and a short one.
struct Files {
    // Members are initialised in the order they are declared: each text before its compressed
    // form, and both before the entry that uses them. Keep that order.
    Bytes long_text = text_of(kLongAssetBytes);
    Bytes long_stored = *assetgen::compress(long_text);
    // One byte under the limit is enough to make a file short, so a file counts as long from
    // kLongAssetBytes itself upwards.
    Bytes short_text = text_of(kLongAssetBytes - 1);
    Bytes short_stored = *assetgen::compress(short_text);
    AssetEntry long_file{"/model.tar.gz", long_stored, long_text.size()};
    AssetEntry short_file{"/index.html", short_stored, short_text.size()};
};

// Time is passed in as an argument, so the tests move it by adding to this point and never sleep.
const auto kStart = StreamClock::time_point{} + seconds(1000);
// The addresses of these two variables serve as the identities of two views; their values play no
// part.
int kView = 0;
int kOtherView = 0;

// Takes at most 4096 bytes and throws them away; callers want the result and the time the read is
// marked with.
Result<std::size_t> read_some(ServedStream& stream, StreamClock::time_point now) {
    std::array<std::uint8_t, 4096> buffer{};
    return stream.read(buffer, now);
}

TEST(AssetStreams, AViewReadsABoundedNumberOfLongFilesAtOnce) {
    const Files files;
    AssetStreams streams;
    // Holding the pointers keeps the places taken; a stream let go at the end of each turn would
    // free its place again.
    std::vector<std::shared_ptr<ServedStream>> held;
    for (std::size_t i = 0; i < kMaxLongStreamsPerView; ++i) {
        auto opened = streams.open(&kView, files.long_file, kStart);
        ASSERT_TRUE(opened);
        held.push_back(*opened);
    }
    const auto refused = streams.open(&kView, files.long_file, kStart);
    ASSERT_FALSE(refused);
    // The text spells out the number, so it must change together with kMaxLongStreamsPerView.
    EXPECT_EQ(refused.error().message, "this page reads 4 long files already; one must end before another starts");
    EXPECT_TRUE(streams.open(&kView, files.short_file, kStart)) << "short files are not counted";
    EXPECT_TRUE(streams.open(&kOtherView, files.long_file, kStart)) << "the bound is each view's";

    // A place frees when a reading ends: read to its end, or let go.
    std::vector<std::uint8_t> all(files.long_text.size());
    // The buffer is as large as the file, so this single read reaches the end and frees the place,
    // although held[0] still owns the stream.
    auto got = held[0]->read(all, kStart);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, files.long_text.size());
    EXPECT_EQ(streams.running(&kView), kMaxLongStreamsPerView - 1);
    // Index 1 is a stream still being read. Erasing the finished held[0] would free nothing more.
    held.erase(held.begin() + 1);
    EXPECT_EQ(streams.running(&kView), kMaxLongStreamsPerView - 2);
    EXPECT_TRUE(streams.open(&kView, files.long_file, kStart));
}

TEST(AssetStreams, AReadingWhoseReaderStoppedIsDroppedAndItsPlaceFreed) {
    const Files files;
    AssetStreams streams;
    const auto stalled = *streams.open(&kView, files.long_file, kStart);
    const auto reading = *streams.open(&kView, files.long_file, kStart);
    const auto read_once = *streams.open(&kView, files.long_file, kStart);
    // Three streams open at the start: this one is read at 10 s, reading at 29 s and stalled not
    // at all.
    ASSERT_TRUE(read_some(*read_once, kStart + seconds(10)));
    int told = 0;
    stalled->on_dropped([&told] { ++told; });

    EXPECT_EQ(streams.drop_stalled(kStart + kStalledStreamAfter - seconds(1)), 0u);
    ASSERT_TRUE(read_some(*reading, kStart + kStalledStreamAfter - seconds(1)));
    // The limit itself counts as stalled. At 30 s stalled has been idle for 30 s, read_once for 20
    // s and reading for 1 s, so one is dropped.
    EXPECT_EQ(streams.drop_stalled(kStart + kStalledStreamAfter), 1u);
    EXPECT_TRUE(stalled->dropped());
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(stalled->running());
    const auto after = read_some(*stalled, kStart + kStalledStreamAfter);
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().message, "dropped: the reader took no data for 30 s");
    EXPECT_EQ(streams.running(&kView), 2u);

    // Each is measured from its own last read; a dropped one is told once.
    EXPECT_EQ(streams.drop_stalled(kStart + seconds(10) + kStalledStreamAfter), 1u);
    // At 40 s read_once has been idle for 30 s and reading for 11 s. The one dropped earlier is
    // not counted again.
    EXPECT_TRUE(read_once->dropped());
    EXPECT_FALSE(reading->dropped());
    EXPECT_EQ(told, 1);
    // Without a view, running counts the streams of all views.
    EXPECT_EQ(streams.running(), 1u);
}

TEST(AssetStreams, AShortFileIsNeverDropped) {
    const Files files;
    AssetStreams streams;
    const auto stream = *streams.open(&kView, files.short_file, kStart);
    // Ten times the limit passes before the first read, and the stream can still be read
    // afterwards.
    EXPECT_EQ(streams.drop_stalled(kStart + kStalledStreamAfter * 10), 0u);
    EXPECT_TRUE(read_some(*stream, kStart + kStalledStreamAfter * 10));
}

}  // namespace
}  // namespace ixel
