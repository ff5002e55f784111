// Images as GdkPixbufs: decoding encoded bytes into the built-ins' RGBA
// images, and pixbufs of those images for menus and tray icons.
#include <algorithm>
#include <cstring>

#include "builtins/builtin_platform.hpp"

namespace ixel::gtk {
namespace {

constexpr std::size_t kLoaderChunk = 64 * 1024;

// An RGBA pixbuf with the same pixels (the same one when it already is).
GObjectPtr<GdkPixbuf> as_rgba(GdkPixbuf* pixbuf) {
    if (gdk_pixbuf_get_has_alpha(pixbuf) && gdk_pixbuf_get_n_channels(pixbuf) == 4 &&
        gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        return adopt(GDK_PIXBUF(g_object_ref(pixbuf)));
    }
    return adopt(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
}

// The pixels of an RGBA pixbuf, rows packed.
Image image_of(GdkPixbuf* pixbuf) {
    Image image;
    image.width = gdk_pixbuf_get_width(pixbuf);
    image.height = gdk_pixbuf_get_height(pixbuf);
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    image.rgba.resize(row * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) std::memcpy(image.rgba.data() + y * row, pixels + y * stride, row);
    return image;
}

struct SizeCheck {
    ImageLimits limits;
    bool too_large = false;
};

}  // namespace

GObjectPtr<GdkPixbuf> pixbuf_of(const Image& image) {
    auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height));
    if (!pixbuf) return nullptr;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(pixels + y * stride, image.rgba.data() + static_cast<std::size_t>(y) * row, row);
    }
    return pixbuf;
}

// Images larger than the limits are refused as soon as their header is
// read, before the pixels are.
DecodedImage decode_to_image(std::span<const std::uint8_t> bytes, ImageLimits limits) {
    auto loader = adopt(gdk_pixbuf_loader_new());
    SizeCheck check{limits};
    g_signal_connect(loader.get(), "size-prepared",
                     G_CALLBACK(+[](GdkPixbufLoader*, int width, int height, gpointer data) {
                         auto* check = static_cast<SizeCheck*>(data);
                         if (!check->limits.hold(width, height)) check->too_large = true;
                     }),
                     &check);
    bool failed = false;
    const std::size_t size = bytes.size();
    for (std::size_t offset = 0; offset < size && !check.too_large && !failed; offset += kLoaderChunk) {
        GError* raw = nullptr;
        failed = !gdk_pixbuf_loader_write(loader.get(), bytes.data() + offset, std::min(kLoaderChunk, size - offset),
                                          &raw);
        GErrorPtr error(raw);
    }
    GError* raw = nullptr;
    const bool closed = gdk_pixbuf_loader_close(loader.get(), &raw);
    GErrorPtr error(raw);
    g_signal_handlers_disconnect_by_data(loader.get(), &check);
    if (check.too_large) return {DecodedImage::Outcome::too_large, {}};
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
    if (failed || !closed || !pixbuf) return {DecodedImage::Outcome::not_an_image, {}};
    auto rgba = as_rgba(pixbuf);
    if (!rgba) return {DecodedImage::Outcome::not_an_image, {}};
    return {DecodedImage::Outcome::decoded, image_of(rgba.get())};
}

}  // namespace ixel::gtk
