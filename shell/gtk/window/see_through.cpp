#include "window/see_through.hpp"

#include <cstdint>
#include <cstring>
#include <memory>

#include "glib/gobject_ptr.hpp"
#include "window/outline_shape.hpp"

namespace ixel::gtk {
namespace {

// Resolves once a frame that followed the call has been painted: the first
// animation frame callback runs before the next frame is painted, the
// second one only after it. The engine sends the painted frame to this
// process before the answer, so the frame is here when the answer is.
constexpr const char* kAfterNextFrame =
    "return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));";
// An isolated world, so nothing the page defines can stand in for the calls.
constexpr const char* kShellWorld = "ixel-shell";

struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

constexpr const char* kHoldKey = "ixel-first-frame-hold";

struct Hold {
    GtkWidget* window;                 // owns the view
    GObjectPtr<GCancellable> cancel;   // cancelled when the window goes
    gulong load_handler = 0;
    SurfacePtr still;                  // the still first frame, or none
    int still_scale = 1;               // its pixels per logical pixel
    gulong draw_handler = 0;
    bool still_drawn = false;          // the still has been painted once
};

void delete_hold(gpointer data) { delete static_cast<Hold*>(data); }

// A straight-alpha RGBA picture as a cairo image (premultiplied ARGB in
// native byte order).
SurfacePtr surface_of(std::span<const std::uint8_t> rgba, int width, int height) {
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    cairo_surface_flush(surface.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            const auto premultiply = [a = p[3]](std::uint8_t c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
            const std::uint32_t pixel = (std::uint32_t{p[3]} << 24) | (premultiply(p[0]) << 16) |
                                        (premultiply(p[1]) << 8) | premultiply(p[2]);
            std::memcpy(data + y * stride + x * 4, &pixel, sizeof pixel);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// The picture for the window's scale factor when the still has one of the
// window's size: the 2x one from scale 2 up, else the 1x one.
void take_still(Hold& hold, const FirstFrame& still, LogicalSize size) {
    const int scale = gtk_widget_get_scale_factor(hold.window) >= 2 ? 2 : 1;
    for (const int factor : {scale, 1}) {
        const auto picture = factor == 2 ? still.scale_2 : still.scale_1;
        const int width = static_cast<int>(size.width) * factor;
        const int height = static_cast<int>(size.height) * factor;
        if (picture.size() != static_cast<std::size_t>(width) * height * 4) continue;
        hold.still = surface_of(picture, width, height);
        hold.still_scale = factor;
        return;
    }
}

// Runs after the window's children: the still covers the view, which until
// its first frame paints its area clear.
gboolean draw_still(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* hold = static_cast<Hold*>(data);
    hold->still_drawn = true;
    cairo_save(cr);
    cairo_scale(cr, 1.0 / hold->still_scale, 1.0 / hold->still_scale);
    cairo_set_source_surface(cr, hold->still.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return FALSE;
}

void reveal(Hold* hold) {
    if (hold->draw_handler != 0) {
        g_signal_handler_disconnect(hold->window, hold->draw_handler);
        hold->draw_handler = 0;
        gtk_widget_queue_draw(hold->window);
    }
    gtk_widget_set_opacity(hold->window, 1.0);
}

void on_frame_painted(GObject* view, GAsyncResult* result, gpointer data) {
    auto* hold = static_cast<Hold*>(data);
    GError* raw_error = nullptr;
    const GObjectPtr<JSCValue> value(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw_error));
    const GErrorPtr error(raw_error);
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // the view is gone
    // A page that could not answer (its process ended, it navigated away)
    // shows as it is rather than staying invisible.
    reveal(hold);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    auto* hold = static_cast<Hold*>(data);
    g_signal_handler_disconnect(view, hold->load_handler);
    webkit_web_view_call_async_javascript_function(view, kAfterNextFrame, -1, nullptr, kShellWorld, nullptr,
                                                   hold->cancel.get(), on_frame_painted, hold);
}

}  // namespace

void make_see_through(GtkWidget* window) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
    g_signal_connect_object(screen, "composited-changed", G_CALLBACK(gtk_widget_queue_draw), window,
                            G_CONNECT_SWAPPED);
    shape_to_outline_without_compositor(window);
}

void hold_still(GtkWidget* window, const std::optional<FirstFrame>& still, LogicalSize size) {
    auto* hold = new Hold{.window = window,
                          .cancel = adopt(g_cancellable_new()),
                          .load_handler = 0,
                          .still = nullptr,
                          .still_scale = 1,
                          .draw_handler = 0};
    if (still) take_still(*hold, *still, size);
    if (hold->still) {
        hold->draw_handler = g_signal_connect_after(window, "draw", G_CALLBACK(draw_still), hold);
    } else {
        hold->still_drawn = true;  // nothing to paint: the window stays invisible
        gtk_widget_set_opacity(window, 0.0);
    }
    g_object_set_data_full(G_OBJECT(window), kHoldKey, hold, delete_hold);
    g_signal_connect_swapped(window, "destroy", G_CALLBACK(g_cancellable_cancel), hold->cancel.get());
}

bool still_drawn(GtkWidget* window) {
    const auto* hold = static_cast<const Hold*>(g_object_get_data(G_OBJECT(window), kHoldKey));
    return hold == nullptr || hold->still_drawn;
}

void wait_until_stills_drawn(const std::vector<GtkWidget*>& windows, std::chrono::milliseconds most) {
    // Weak pointers: a window the window manager closes meanwhile counts as drawn.
    std::vector<gpointer> watched(windows.begin(), windows.end());
    for (gpointer& window : watched) g_object_add_weak_pointer(G_OBJECT(window), &window);
    const auto all_drawn = [&watched] {
        for (gpointer window : watched) {
            if (window != nullptr && !still_drawn(GTK_WIDGET(window))) return false;
        }
        return true;
    };
    bool expired = false;
    const guint timer = g_timeout_add(static_cast<guint>(most.count()), +[](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
    }, &expired);
    while (!expired && !all_drawn()) g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(timer);
    for (gpointer& window : watched) {
        if (window != nullptr) g_object_remove_weak_pointer(G_OBJECT(window), &window);
    }
    gdk_display_flush(gdk_display_get_default());
}

void reveal_after_first_frame(GtkWidget* window, WebKitWebView* view) {
    // The view keeps the hold until it is finalized, which a call under way
    // delays until its answer. Destroying the window cancels that call, so
    // no answer can reach a window that is gone.
    auto* hold = static_cast<Hold*>(g_object_steal_data(G_OBJECT(window), kHoldKey));
    if (hold == nullptr) return;
    g_object_set_data_full(G_OBJECT(view), kHoldKey, hold, delete_hold);
    hold->load_handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), hold);
}

}  // namespace ixel::gtk
