// A GInputStream subclass over ixel::AssetReader, pollable so the engine's
// asynchronous reads run on the main loop without a worker thread.
#include "web/asset_stream.hpp"

#include <algorithm>
#include <new>
#include <span>

#include "ixel/asset_reader.hpp"

namespace {

struct IxelAssetStream {
    GInputStream parent;
    ixel::AssetReader* reader;  // owned; freed in finalize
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

gssize read_piece(gpointer stream, void* buffer, gsize count, GError** error) {
    ixel::AssetReader* reader = as_asset_stream(stream)->reader;
    if (reader == nullptr) return 0;  // closed
    const auto got = reader->read({static_cast<std::uint8_t*>(buffer), std::min(count, ixel::gtk::kAssetPieceBytes)});
    if (!got) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, got.error().message.c_str());
        return -1;
    }
    return static_cast<gssize>(*got);
}

gssize read_fn(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
    return read_piece(stream, buffer, count, error);
}

gboolean close_fn(GInputStream* stream, GCancellable*, GError**) {
    IxelAssetStream* self = as_asset_stream(stream);
    delete self->reader;  // the expansion's buffers go with the response
    self->reader = nullptr;
    return TRUE;
}

void finalize(GObject* object) {
    delete as_asset_stream(object)->reader;
    G_OBJECT_CLASS(ixel_asset_stream_parent_class)->finalize(object);
}

void ixel_asset_stream_class_init(IxelAssetStreamClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    G_INPUT_STREAM_CLASS(klass)->read_fn = read_fn;
    G_INPUT_STREAM_CLASS(klass)->close_fn = close_fn;
}

void ixel_asset_stream_init(IxelAssetStream* self) { self->reader = nullptr; }

gboolean is_readable(GPollableInputStream*) { return TRUE; }

// Always readable: the source fires at once, as a memory stream's does.
GSource* create_source(GPollableInputStream* stream, GCancellable* cancellable) {
    GSource* ready = g_timeout_source_new(0);
    GSource* source = g_pollable_source_new_full(stream, ready, cancellable);
    g_source_unref(ready);
    return source;
}

gssize read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error) {
    return read_piece(stream, buffer, count, error);
}

void ixel_asset_stream_pollable_init(GPollableInputStreamInterface* iface) {
    iface->is_readable = is_readable;
    iface->create_source = create_source;
    iface->read_nonblocking = read_nonblocking;
}

}  // namespace

namespace ixel::gtk {

GObjectPtr<GInputStream> asset_stream_new(const AssetEntry& entry) {
    auto* stream = static_cast<IxelAssetStream*>(g_object_new(ixel_asset_stream_get_type(), nullptr));
    stream->reader = new AssetReader(entry);
    return GObjectPtr<GInputStream>(G_INPUT_STREAM(stream));
}

}  // namespace ixel::gtk
