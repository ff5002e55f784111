// The page scheme's body stream: asynchronous reads on a main loop hand out
// the expanded file in pieces, and a bad stored stream ends in an error.
#include "web/asset_stream.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compress.hpp"
#include "stored_stream.hpp"

namespace ixel::gtk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills the bytes by a fixed formula, so a result can be compared exactly on every run. Byte 1 is
// 7919 >> 3 = 989, cut to 8 bits: 221; byte 2 is 15838 >> 3 = 1979, cut to 187.
Bytes sample(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    return bytes;
}

// What one full read came to. `done` is set on an error as well as on a clean end, so only `error`
// tells the two apart.
struct Outcome {
    Bytes bytes;
    std::size_t largest_piece = 0;
    std::string error;  // empty: the stream ended cleanly
    bool done = false;
};

// Reads the whole stream with g_input_stream_read_async in 8 KiB requests,
// as the engine does, on a main loop.
Outcome read_async(GInputStream* stream) {
    // Keeps one read outstanding at a time: on_read finishes a read and then posts the next
    // through next(). GLib holds a raw pointer to this object meanwhile, so it has to stay in
    // place until the loop has quit.
    struct Reader {
        GInputStream* stream;
        Outcome outcome;
        std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(8192);
        GMainLoop* loop;

        void next() {
            g_input_stream_read_async(stream, buffer.data(), buffer.size(), G_PRIORITY_DEFAULT, nullptr,
                                      &Reader::on_read, this);
        }
        static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
            auto* self = static_cast<Reader*>(data);
            GError* error = nullptr;
            const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
            // A negative count is an error, zero is the end of the stream and a positive count is
            // data. The first two fall through to the quit below; data returns early to keep the
            // loop running.
            if (got < 0) {
                self->outcome.error = error->message;
                g_error_free(error);
            } else if (got > 0) {
                self->outcome.largest_piece = std::max(self->outcome.largest_piece, static_cast<std::size_t>(got));
                // The bytes are copied out before next() is called, because the next read writes
                // into the same buffer.
                self->outcome.bytes.insert(self->outcome.bytes.end(), self->buffer.begin(), self->buffer.begin() + got);
                self->next();
                return;
            }
            self->outcome.done = true;
            g_main_loop_quit(self->loop);
        }
    };
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    Reader reader{stream, {}, Bytes(8192), loop};
    reader.next();
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return reader.outcome;
}

// Long enough for the stream to rest on the way.
TEST(AssetStream, ReadsTheWholeFileInPiecesOnTheMainLoop) {
    // With requests of 8192 bytes, 1000000 bytes take at least 123 reads that return data, so the
    // callback chain is followed many times.
    const Bytes original = sample(1000000);
    const Bytes stored = assetgen::stored_stream(original, 30000);
    const Bytes packed = *assetgen::compress(original);
    for (const Bytes* stream : {&stored, &packed}) {
        const AssetEntry entry{"/f", *stream, original.size()};
        const auto input = asset_stream_new(entry);
        ASSERT_TRUE(G_IS_POLLABLE_INPUT_STREAM(input.get()));
        const Outcome outcome = read_async(input.get());
        EXPECT_TRUE(outcome.done);
        EXPECT_EQ(outcome.error, "");
        EXPECT_TRUE(outcome.bytes == original);
        // The bound is on what one read returned, and a read here never asks for more than 8192
        // bytes.
        EXPECT_LE(outcome.largest_piece, kAssetPieceBytes);
    }
}

// With a page to ask, the stream keeps at most kTripsAhead round trips'
// worth of bytes ahead of the page, and goes on as each trip comes back: a
// read waiting meanwhile is not woken before, and is woken then.
TEST(AssetStream, RunsAheadOfThePageByTheRoundTripsOut) {
    // Two trips more than may be out at first. After the opening kTripsAhead trips and the one
    // released later, a trip's worth is still unread, so the last count is set by the limit and
    // not by the end of the file.
    const Bytes original = sample(kTripBytes * (kTripsAhead + 2));
    const Bytes stored = assetgen::stored_stream(original, 30000);
    const AssetEntry entry{"/f", stored, original.size()};
    std::vector<std::function<void()>> out;
    // Each round trip arrives as a callback that is kept instead of run, which lets the test
    // decide when the page has answered.
    const auto input = asset_stream_new(entry, [&out](std::function<void()> back) { out.push_back(std::move(back)); });
    auto* pollable = G_POLLABLE_INPUT_STREAM(input.get());
    Bytes buffer(kAssetPieceBytes);
    const auto read_until_blocked = [&] {
        std::size_t total = 0;
        while (g_pollable_input_stream_is_readable(pollable)) {
            const gssize got = g_pollable_input_stream_read_nonblocking(pollable, buffer.data(), buffer.size(), nullptr, nullptr);
            if (got <= 0) break;
            total += static_cast<std::size_t>(got);
        }
        return total;
    };
    EXPECT_EQ(read_until_blocked(), kTripBytes * kTripsAhead);
    GError* error = nullptr;
    // A blocked stream has to answer -1 with WOULD_BLOCK; a 0 would tell the reader that the file
    // had ended.
    EXPECT_EQ(g_pollable_input_stream_read_nonblocking(pollable, buffer.data(), buffer.size(), nullptr, &error), -1);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK));
    g_error_free(error);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(kTripsAhead));

    bool woken = false;
    GSource* waiting = g_pollable_input_stream_create_source(pollable, nullptr);
    g_source_set_callback(
        waiting, G_SOURCE_FUNC(+[](GObject*, gpointer data) -> gboolean {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        }),
        &woken, nullptr);
    g_source_attach(waiting, nullptr);
    // Runs whatever is ready without blocking and stops at the first round with nothing to
    // dispatch, so a source that was wrongly ready would have set `woken` by now.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_FALSE(woken);
    // Completes the oldest trip, which has to make the stream readable again and the waiting
    // source ready for the single iteration that follows.
    out.front()();
    g_main_context_iteration(nullptr, FALSE);
    EXPECT_TRUE(woken);
    // Having returned G_SOURCE_REMOVE, a source that fired is already destroyed, and destroying it
    // again does nothing; one that did not fire is detached here, before `woken` goes away. The
    // unref gives back the reference from creating it.
    g_source_destroy(waiting);
    g_source_unref(waiting);

    // One returned trip allows exactly one more trip's worth, not a whole new run of kTripsAhead.
    EXPECT_EQ(read_until_blocked(), kTripBytes);
}

// A page's process that stopped taking data leaves the stream waiting for
// a round trip that never comes: when the scheme drops the reading, the
// waiting read is woken and fails, and the stream reads nothing more.
TEST(AssetStream, ADroppedReadingWakesTheWaitingReadWithAFailure) {
    // One trip more than the stream may run ahead, so the reading stops at the limit with data
    // left rather than at the end of the file.
    const Bytes original = sample(kTripBytes * (kTripsAhead + 1));
    const Bytes stored = assetgen::stored_stream(original, 30000);
    const AssetEntry entry{"/f", stored, original.size()};
    AssetStreams streams;
    auto served = streams.open(nullptr, entry, StreamClock::now());
    ASSERT_TRUE(served);
    std::vector<std::function<void()>> out;  // never called back
    const auto input =
        asset_stream_new(entry, [&out](std::function<void()> back) { out.push_back(std::move(back)); }, *served);
    // The test lets go of its own handle, so the running count of 1 checked below does not depend
    // on it.
    served->reset();

    // Reads on until a read fails or ends. While the stream is blocked the last read stays
    // outstanding and on_read is not called, so `total` rests at the limit.
    struct Reader {
        Bytes buffer = Bytes(kAssetPieceBytes);
        std::size_t total = 0;
        std::string error;
        bool failed = false;
        static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
            auto* self = static_cast<Reader*>(data);
            GError* raw = nullptr;
            const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &raw);
            if (got > 0) {
                self->total += static_cast<std::size_t>(got);
                g_input_stream_read_async(G_INPUT_STREAM(source), self->buffer.data(), self->buffer.size(),
                                          G_PRIORITY_DEFAULT, nullptr, &Reader::on_read, self);
                return;
            }
            // Only a timeout error counts as the expected failure; a clean end or some other error
            // leaves `failed` false, and the latter's message shows in the test output.
            self->failed = got < 0 && g_error_matches(raw, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
            if (raw) {
                self->error = raw->message;
                g_error_free(raw);
            }
        }
    } reader;
    g_input_stream_read_async(input.get(), reader.buffer.data(), reader.buffer.size(), G_PRIORITY_DEFAULT, nullptr,
                              &Reader::on_read, &reader);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_EQ(reader.total, kTripBytes * kTripsAhead) << "waiting for the page";
    EXPECT_EQ(streams.running(), 1u);

    // The clock value is passed in, so the stall is reached by naming a later time instead of
    // waiting for it. The result is the number of readings dropped.
    EXPECT_EQ(streams.drop_stalled(StreamClock::now() + kStalledStreamAfter), 1u);
    // The wait is bounded to 1000 rounds of at least 1 ms, so a read that is not woken fails the
    // test instead of hanging it.
    for (int i = 0; i < 1000 && !reader.failed; ++i) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    EXPECT_TRUE(reader.failed) << reader.error;
    EXPECT_EQ(reader.error, "dropped: the reader took no data for 30 s");
    // The total has not moved since before the drop: the woken read brought a failure and no
    // further data.
    EXPECT_EQ(reader.total, kTripBytes * kTripsAhead);
    EXPECT_EQ(streams.running(), 0u);
}

TEST(AssetStream, ABadStoredStreamEndsInAnErrorNotAnEnd) {
    const Bytes original = sample(20000);
    const Bytes stored = assetgen::stored_stream(original, 4096);
    const Bytes cut(stored.begin(), stored.begin() + 10000);
    struct Case {
        const char* name;
        AssetEntry entry;
    };
    // The sizes are wrong by a single byte, 20001 and 19999 for 20000 bytes of content, so the
    // stream has to compare the expanded length exactly and in both directions.
    const std::vector<Case> cases{
        {"truncated", {"/f", cut, original.size()}},
        {"shorter than its size", {"/f", stored, original.size() + 1}},
        {"longer than its size", {"/f", stored, original.size() - 1}},
    };
    for (const auto& c : cases) {
        const auto input = asset_stream_new(c.entry);
        const Outcome outcome = read_async(input.get());
        // Bytes handed out before the fault was noticed are allowed; what matters is that the
        // reading does not finish like a complete file.
        EXPECT_NE(outcome.error, "") << c.name;
    }
}

}  // namespace
}  // namespace ixel::gtk
