// Images (GdkPixbuf) that pages create from pixels, encoded bytes or a file,
// and read back. Every image is 8-bit RGBA with straight alpha.
#include <cstring>

#include "builtins/shared.hpp"

namespace ixel::gtk {
namespace {

// Bytes given to the loader per write. decode looks at its stop flags between writes, so this also
// bounds how much is fed in after a refusal. An input of 150,000 bytes goes in as 65,536, 65,536
// and 18,928.
constexpr std::size_t kLoaderChunk = 64 * 1024;

// The limits are inclusive. The sides are tested before the product, so the casts never see a
// negative number and only bounded sides are multiplied.
bool acceptable_size(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= static_cast<std::int64_t>(kMaxImageSide) &&
           height <= static_cast<std::int64_t>(kMaxImageSide) &&
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= kMaxImagePixels;
}

// The pixbuf must not be null: its size is read here, before the move empties the pointer. `bytes`
// counts the pixels alone, without row padding: 100 x 50 gives 20,000.
std::shared_ptr<Image> make_image(GObjectPtr<GdkPixbuf> pixbuf) {
    auto image = std::make_shared<Image>();
    image->bytes = static_cast<std::size_t>(gdk_pixbuf_get_width(pixbuf.get())) *
                   static_cast<std::size_t>(gdk_pixbuf_get_height(pixbuf.get())) * 4;
    image->pixbuf = std::move(pixbuf);
    return image;
}

// An RGBA pixbuf with the same pixels (the same one when it already is).
GObjectPtr<GdkPixbuf> as_rgba(GdkPixbuf* pixbuf) {
    if (gdk_pixbuf_get_has_alpha(pixbuf) && gdk_pixbuf_get_n_channels(pixbuf) == 4 &&
        gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        // The loader owns the pixbuf that decode passes in, so the result needs a reference of its
        // own to outlive the loader.
        return adopt(GDK_PIXBUF(g_object_ref(pixbuf)));
    }
    // FALSE means that no colour is turned transparent, so the three zeros are ignored. Pixels
    // without alpha become opaque.
    return adopt(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
}

// Decodes PNG, JPEG, GIF (first frame) ... Images larger than the limits
// are refused as soon as their header is read, before the pixels are; null
// for bytes that are no image.
Result<GObjectPtr<GdkPixbuf>> decode(const args::Arguments& arguments, const std::uint8_t* data, std::size_t size) {
    auto loader = adopt(gdk_pixbuf_loader_new());
    bool too_large = false;
    // The callback only records the refusal in a local of this function; the loop below reads it
    // and stops feeding. The handler is disconnected after the close, because closing can still
    // process data and emit the signal.
    g_signal_connect(loader.get(), "size-prepared",
                     G_CALLBACK(+[](GdkPixbufLoader*, int width, int height, gpointer flag) {
                         if (!acceptable_size(width, height)) *static_cast<bool*>(flag) = true;
                     }),
                     &too_large);
    bool failed = false;
    // Empty input makes no write at all; the loader then has no pixbuf and the result is null.
    for (std::size_t offset = 0; offset < size && !too_large && !failed; offset += kLoaderChunk) {
        GError* raw = nullptr;
        failed = !gdk_pixbuf_loader_write(loader.get(), data + offset, std::min(kLoaderChunk, size - offset), &raw);
        GErrorPtr error(raw);
    }
    GError* raw = nullptr;
    // A loader has to be closed before its last reference goes, so this runs after a refusal or a
    // failed write too. A failed write has already closed it, and closing again reports success,
    // which is why `failed` is tested separately below.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), &raw);
    GErrorPtr error(raw);
    g_signal_handlers_disconnect_by_data(loader.get(), &too_large);
    // Tested before the other failures: feeding stopped halfway, so the close may well have failed
    // too, and the page should hear about the size.
    if (too_large) {
        return args::failed(arguments, "the image is larger than " + std::to_string(kMaxImageSide) +
                                           " pixels a side or " + std::to_string(kMaxImagePixels) + " pixels");
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
    if (failed || !closed || !pixbuf) return GObjectPtr<GdkPixbuf>();
    return as_rgba(pixbuf);
}

// The common last step of the three ways to create an image. Callers rule out a null pixbuf first,
// since make_image reads its size.
CallReply keep(BuiltinState& state, const Call& call, GObjectPtr<GdkPixbuf> pixbuf) {
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    IXEL_TRY_ASSIGN(const Handle handle, add_handle(state, call, page, make_image(std::move(pixbuf))));
    return reply(handle);
}

CallReply new_rgba(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::int64_t width, args::integer(call.args, "width", 1, kMaxImageSide));
    IXEL_TRY_ASSIGN(const std::int64_t height, args::integer(call.args, "height", 1, kMaxImageSide));
    // Each side can be within its own limit while the product is not. Passing this also bounds the
    // byte count computed next.
    if (!acceptable_size(width, height)) {
        return args::invalid(call.args, "height",
                             "width x height must be at most " + std::to_string(kMaxImagePixels) + " pixels");
    }
    const std::size_t expected = static_cast<std::size_t>(width * height * 4);
    IXEL_TRY_ASSIGN(const std::vector<std::uint8_t> rgba, args::bytes(call.args, "rgba", expected));
    // The length must match exactly: the row copy below trusts it, and a shorter buffer would be
    // read past its end. A 2 x 3 image needs 24 bytes.
    if (rgba.size() != expected) {
        return args::invalid(call.args, "rgba",
                             "expected width x height x 4 = " + std::to_string(expected) + " bytes, got " +
                                 std::to_string(rgba.size()));
    }
    auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width), static_cast<int>(height)));
    if (!pixbuf) return args::failed(call.args, "out of memory");
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Copied row by row because the pixbuf may pad its rows to `stride` bytes, while the page's
    // rows follow each other directly.
    for (std::int64_t y = 0; y < height; ++y) {
        std::memcpy(pixels + y * stride, rgba.data() + static_cast<std::size_t>(y) * row, row);
    }
    return keep(state, call, std::move(pixbuf));
}

CallReply from_bytes(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::vector<std::uint8_t> encoded, args::bytes(call.args, "bytes", kMaxEncodedImageBytes));
    IXEL_TRY_ASSIGN(auto pixbuf, decode(call.args, encoded.data(), encoded.size()));
    // Only a null result gets this message; an image over the limits has already returned with
    // decode's own error.
    if (!pixbuf) return args::failed(call.args, "the bytes are not an image in a supported format");
    return keep(state, call, std::move(pixbuf));
}

CallReply from_path(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::string path, args::text(call.args, "path", false));
    if (path.empty() || path.front() != '/') return args::invalid(call.args, "path", "expected an absolute path");
    // One answer for every failure: a page learns nothing about the files it
    // cannot load (one too large included). Only regular files are read, so a
    // device or a FIFO cannot stall the program.
    GObjectPtr<GdkPixbuf> pixbuf;
    if (auto contents = read_regular_file(path, kMaxEncodedImageBytes)) {
        // An error from decode is dropped here and leaves `pixbuf` null, just as an unreadable
        // file does, so both end in the one failure below.
        auto decoded = decode(call.args, reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size());
        if (decoded) pixbuf = std::move(decoded).value();
    }
    if (!pixbuf) return args::failed(call.args, "cannot load an image from that path");
    return keep(state, call, std::move(pixbuf));
}

// The handle is looked up in the calling page's state, and has to refer to an image rather than
// another kind of object.
Result<std::shared_ptr<Image>> image_arg(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const Handle handle, args::id(call.args, "image"));
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    return find_handle<Image>(call.args, page, handle, "an image");
}

json size_of(GdkPixbuf* pixbuf) {
    return {{"width", gdk_pixbuf_get_width(pixbuf)}, {"height", gdk_pixbuf_get_height(pixbuf)}};
}

CallReply rgba(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const auto image, image_arg(state, call));
    GdkPixbuf* pixbuf = image->pixbuf.get();
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    json answer = size_of(pixbuf);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    // Read-only access: unlike gdk_pixbuf_get_pixels, this does not make the pixbuf copy its data
    // first when it is backed by immutable bytes.
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    // Row padding is left out, so the answer has the layout that new_rgba takes: row y starts at y
    // x width x 4.
    std::vector<std::uint8_t> packed(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) std::memcpy(packed.data() + y * row, pixels + y * stride, row);
    answer["rgba"] = args::base64_encode(packed.data(), packed.size());
    return reply(std::move(answer));
}

CallReply size(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const auto image, image_arg(state, call));
    return reply(size_of(image->pixbuf.get()));
}

constexpr OperationEntry kOperations[] = {
    {"image.new_rgba", new_rgba},   {"image.from_bytes", from_bytes},
    {"image.from_path", from_path}, {"image.rgba", rgba},
    {"image.size", size},
};

}  // namespace

// The array has static storage, so a table that merely refers to it stays valid after the return.
OperationTable image_operations() { return kOperations; }

}  // namespace ixel::gtk
