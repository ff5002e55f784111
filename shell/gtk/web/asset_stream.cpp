// A GInputStream subclass over ixel::AssetReader, pollable so the engine's
// asynchronous reads run on the main loop without a worker thread.
//
// The engine sends each piece on to the page's process as a message of its
// own and has no flow control for it: a stream that is always readable is
// drained as fast as the main loop turns, and whatever the page's process has
// not yet taken piles up in this process (measured on two cores: 35 to 45
// MiB at the peak of one 40 MB read). So after every kTripBytes of a long
// file the stream sends a round trip to the page's process, which comes back
// once that process has taken every piece before it, and it stops being
// readable while kTripsAhead trips are out: this process then never holds
// more than about kTripBytes * kTripsAhead of the file, on a busy machine as
// on a quiet one, and the page's process always has the next pieces queued.
// A read that found the stream waiting is woken by the trip that ends the
// wait, not by a timer, so the main loop sleeps meanwhile.
// Without a round trip (no page to ask) a long file rests a millisecond
// after each kPacedBytes, about the pace the page's process takes them in on
// two quiet cores (288 KiB: 2 to 4 MiB more memory there, but far more on a
// busy machine, where that process is slower). Files shorter than that never
// wait. (Watching this process's memory instead does not work: the
// allocator keeps what the drained queue freed.)
#include "web/asset_stream.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "glib/gobject_ptr.hpp"
#include "ixel/asset_streams.hpp"
#include "web/served_pages.hpp"

namespace {

constexpr std::size_t kPacedBytes = 288 * 1024;
constexpr gint64 kRestMicroseconds = 1000;
using ixel::gtk::kTripBytes;
using ixel::gtk::kTripsAhead;

// One response's reading: the expansion (which the scheme may drop), the
// stored bytes it has passed and its pace.
struct Serving {
    std::shared_ptr<ixel::ServedStream> served;
    ixel::gtk::ServedPages pages;
    ixel::gtk::PageRoundTrip round_trip;  // empty: paced by rests
    std::size_t since_rest = 0;           // bytes handed out since the last rest or round trip
    gint64 ready_at = 0;                  // monotonic time the current rest ends
    int trips_out = 0;                    // round trips sent and not yet back
    ixel::gtk::GSourcePtr wake;           // the waiting read's source, readied when a trip ends the wait

    Serving(std::shared_ptr<ixel::ServedStream> stream, const ixel::AssetEntry& entry, ixel::gtk::PageRoundTrip trip)
        : served(std::move(stream)), pages(entry.brotli), round_trip(std::move(trip)) {}
    std::size_t consumed() const { return served->stored_passed(); }
};

struct IxelAssetStream {
    GInputStream parent;
    std::unique_ptr<Serving> serving;  // constructed in init, destroyed in finalize; empty once closed
};

struct IxelAssetStreamClass {
    GInputStreamClass parent_class;
};

GType ixel_asset_stream_get_type();
void ixel_asset_stream_pollable_init(GPollableInputStreamInterface* iface);

// The macro defines the type's class_init and init below by name.
G_DEFINE_TYPE_WITH_CODE(IxelAssetStream, ixel_asset_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, ixel_asset_stream_pollable_init))

IxelAssetStream* as_asset_stream(gpointer stream) {
    return G_TYPE_CHECK_INSTANCE_CAST(stream, ixel_asset_stream_get_type(), IxelAssetStream);
}

// Microseconds left of the current rest; 0 when a read may go ahead.
gint64 rest_left(const Serving* serving) {
    return serving == nullptr ? 0 : std::max<gint64>(0, serving->ready_at - g_get_monotonic_time());
}

// Too far ahead of the page's process: wait for a round trip to come back.
// A dropped reading waits for nothing: its next read fails.
bool waiting_for_page(const Serving* serving) {
    return serving != nullptr && serving->trips_out >= kTripsAhead && !serving->served->dropped();
}

// Sends a round trip; the stream stays alive until it is back.
void send_round_trip(GInputStream* stream, Serving* serving) {
    ++serving->trips_out;
    const std::shared_ptr<GInputStream> keep(G_INPUT_STREAM(g_object_ref(stream)), g_object_unref);
    serving->round_trip([keep]() {
        Serving* s = as_asset_stream(keep.get())->serving.get();
        if (s == nullptr) return;
        --s->trips_out;
        if (!waiting_for_page(s) && s->wake) g_source_set_ready_time(s->wake.get(), 0);
    });
}

gssize read_piece(GInputStream* stream, Serving* serving, void* buffer, gsize count, GError** error) {
    if (serving == nullptr) return 0;  // closed
    const auto got = serving->served->read({static_cast<std::uint8_t*>(buffer), std::min(count, ixel::gtk::kAssetPieceBytes)},
                                           ixel::StreamClock::now());
    if (!got) {
        const auto code = serving->served->dropped() ? G_IO_ERROR_TIMED_OUT : G_IO_ERROR_INVALID_DATA;
        g_set_error_literal(error, G_IO_ERROR, code, got.error().message.c_str());
        return -1;
    }
    serving->pages.advance(serving->consumed());
    serving->since_rest += *got;
    if (serving->round_trip) {
        if (serving->since_rest >= kTripBytes) {
            serving->since_rest = 0;
            send_round_trip(stream, serving);
        }
    } else if (serving->since_rest >= kPacedBytes) {
        serving->since_rest = 0;
        serving->ready_at = g_get_monotonic_time() + kRestMicroseconds;
    }
    return static_cast<gssize>(*got);
}

// Ends the reading: the expansion's buffers and the pages it passed go.
void stop_serving(IxelAssetStream* self) {
    if (!self->serving) return;
    self->serving->pages.finish(self->serving->consumed());
    self->serving->served->on_dropped(nullptr);
    self->serving.reset();
}

// A blocking read waits out the rest; it cannot wait for a round trip,
// which comes back on the main loop, so it goes ahead.
gssize read_fn(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
    Serving* serving = as_asset_stream(stream)->serving.get();
    if (const gint64 left = rest_left(serving); left > 0) g_usleep(static_cast<gulong>(left));
    return read_piece(stream, serving, buffer, count, error);
}

gboolean close_fn(GInputStream* stream, GCancellable*, GError**) {
    stop_serving(as_asset_stream(stream));
    return TRUE;
}

void finalize(GObject* object) {
    IxelAssetStream* self = as_asset_stream(object);
    stop_serving(self);
    self->serving.~unique_ptr();
    G_OBJECT_CLASS(ixel_asset_stream_parent_class)->finalize(object);
}

void ixel_asset_stream_class_init(IxelAssetStreamClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    G_INPUT_STREAM_CLASS(klass)->read_fn = read_fn;
    G_INPUT_STREAM_CLASS(klass)->close_fn = close_fn;
}

void ixel_asset_stream_init(IxelAssetStream* self) { new (&self->serving) std::unique_ptr<Serving>(); }

gboolean is_readable(GPollableInputStream* stream) {
    const Serving* serving = as_asset_stream(stream)->serving.get();
    return rest_left(serving) == 0 && !waiting_for_page(serving);
}

// The child source that makes a read's source fire: it fires once per
// readying and then waits to be readied again.
gboolean wake_dispatch(GSource* source, GSourceFunc, gpointer) {
    g_source_set_ready_time(source, -1);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs wake_funcs = {nullptr, nullptr, wake_dispatch, nullptr, nullptr, nullptr};

// The source fires at once when readable, as a memory stream's does, when a
// rest ends, or, waiting for the page, when a round trip ends the wait.
GSource* create_source(GPollableInputStream* stream, GCancellable* cancellable) {
    Serving* serving = as_asset_stream(stream)->serving.get();
    GSource* ready = g_source_new(&wake_funcs, sizeof(GSource));
    if (waiting_for_page(serving)) {
        g_source_set_ready_time(ready, -1);
        serving->wake.reset(g_source_ref(ready));
    } else {
        g_source_set_ready_time(ready, serving == nullptr ? 0 : serving->ready_at);
    }
    GSource* source = g_pollable_source_new_full(stream, ready, cancellable);
    g_source_unref(ready);
    return source;
}

gssize read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error) {
    Serving* serving = as_asset_stream(stream)->serving.get();
    if (rest_left(serving) > 0 || waiting_for_page(serving)) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "resting");
        return -1;
    }
    return read_piece(G_INPUT_STREAM(stream), serving, buffer, count, error);
}

void ixel_asset_stream_pollable_init(GPollableInputStreamInterface* iface) {
    iface->is_readable = is_readable;
    iface->create_source = create_source;
    iface->read_nonblocking = read_nonblocking;
}

}  // namespace

namespace ixel::gtk {

GObjectPtr<GInputStream> asset_stream_new(const AssetEntry& entry, PageRoundTrip round_trip,
                                          std::shared_ptr<ServedStream> served) {
    if (!served) served = std::make_shared<ServedStream>(entry, StreamClock::now());
    auto* stream = static_cast<IxelAssetStream*>(g_object_new(ixel_asset_stream_get_type(), nullptr));
    stream->serving = std::make_unique<Serving>(std::move(served), entry, std::move(round_trip));
    // A read waiting for the page is woken when the scheme drops the reading,
    // and meets the failure. The serving outlives its reading's callback:
    // stop_serving takes the callback back before the serving goes.
    Serving* serving = stream->serving.get();
    serving->served->on_dropped([serving] {
        if (serving->wake) g_source_set_ready_time(serving->wake.get(), 0);
    });
    return GObjectPtr<GInputStream>(G_INPUT_STREAM(stream));
}

}  // namespace ixel::gtk
