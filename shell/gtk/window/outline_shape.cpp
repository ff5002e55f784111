#include "window/outline_shape.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ixel::gtk {
namespace {

constexpr const char* kOutlineKey = "ixel-outline-shape";

struct RegionDestroy {
    void operator()(cairo_region_t* region) const {
        if (region) cairo_region_destroy(region);
    }
};
using RegionPtr = std::unique_ptr<cairo_region_t, RegionDestroy>;

struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

struct ContextDestroy {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextDestroy>;

struct Outline {
    GtkWidget* window;
    GdkFrameClock* clock = nullptr;  // the realized window's, while connected
    gulong paint_handler = 0;
    RegionPtr applied;               // the region the window is cut to, if cut
};

void delete_outline(gpointer data) { delete static_cast<Outline*>(data); }

// The least opacity (of 255) that counts as painted: two fifths. The pages'
// breathing looks fade down to half opacity and must not blink out of the
// cut, while glows, halos and shadows, which would show as dark smudges
// without a compositing manager, stay outside it.
constexpr unsigned kPaintedAlpha = 102;

// What the window paints at least kPaintedAlpha opaque, drawn offscreen at
// its size: one rectangle per run of such pixels in a row.
RegionPtr painted_region(GtkWidget* window) {
    const int width = gtk_widget_get_allocated_width(window);
    const int height = gtk_widget_get_allocated_height(window);
    if (width <= 0 || height <= 0) return nullptr;
    const SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    {
        const ContextPtr cr(cairo_create(surface.get()));
        gtk_widget_draw(window, cr.get());
    }
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    RegionPtr region(cairo_region_create());
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        int x = 0;
        while (x < width) {
            while (x < width && (row[x] >> 24) < kPaintedAlpha) ++x;
            const int start = x;
            while (x < width && (row[x] >> 24) >= kPaintedAlpha) ++x;
            if (x > start) {
                const cairo_rectangle_int_t run{start, y, x - start, 1};
                cairo_region_union_rectangle(region.get(), &run);
            }
        }
    }
    return region;
}

void cut_to(Outline& outline, RegionPtr region) {
    if (outline.applied && region && cairo_region_equal(outline.applied.get(), region.get())) return;
    gtk_widget_shape_combine_region(outline.window, region.get());
    gtk_widget_input_shape_combine_region(outline.window, region.get());
    outline.applied = std::move(region);
}

void on_after_paint(GdkFrameClock*, gpointer data) {
    auto& outline = *static_cast<Outline*>(data);
    if (RegionPtr region = painted_region(outline.window)) cut_to(outline, std::move(region));
}

void follow(Outline& outline) {
    GtkWidget* window = outline.window;
    const bool composited = gdk_screen_is_composited(gtk_widget_get_screen(window)) != FALSE;
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    if (composited || !gdk_window) {
        if (outline.paint_handler != 0) g_signal_handler_disconnect(outline.clock, outline.paint_handler);
        outline.paint_handler = 0;
        outline.clock = nullptr;
        if (outline.applied) {
            gtk_widget_shape_combine_region(window, nullptr);
            gtk_widget_input_shape_combine_region(window, nullptr);
            outline.applied.reset();
        }
        return;
    }
    if (outline.paint_handler == 0) {
        outline.clock = gdk_window_get_frame_clock(gdk_window);
        outline.paint_handler = g_signal_connect(outline.clock, "after-paint", G_CALLBACK(on_after_paint), &outline);
    }
    // The next frame takes the outline; one is asked for at once.
    gtk_widget_queue_draw(window);
}

void on_follow(GtkWidget* window) {
    if (auto* outline = static_cast<Outline*>(g_object_get_data(G_OBJECT(window), kOutlineKey))) follow(*outline);
}

void on_unrealize(GtkWidget* window) {
    auto* outline = static_cast<Outline*>(g_object_get_data(G_OBJECT(window), kOutlineKey));
    if (!outline || outline->paint_handler == 0) return;
    g_signal_handler_disconnect(outline->clock, outline->paint_handler);
    outline->paint_handler = 0;
    outline->clock = nullptr;
}

}  // namespace

void shape_to_outline_without_compositor(GtkWidget* window) {
    auto* outline = new Outline{.window = window, .clock = nullptr, .paint_handler = 0, .applied = nullptr};
    g_object_set_data_full(G_OBJECT(window), kOutlineKey, outline, delete_outline);
    g_signal_connect_after(window, "realize", G_CALLBACK(on_follow), nullptr);
    g_signal_connect(window, "unrealize", G_CALLBACK(on_unrealize), nullptr);
    g_signal_connect_object(gtk_widget_get_screen(window), "composited-changed", G_CALLBACK(on_follow), window,
                            G_CONNECT_SWAPPED);
    if (gtk_widget_get_realized(window)) follow(*outline);
}

}  // namespace ixel::gtk
