#include "window/see_through.hpp"

#include "glib/gobject_ptr.hpp"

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

struct Hold {
    GtkWidget* window;                 // owns the view
    GObjectPtr<GCancellable> cancel;   // cancelled when the window goes
    gulong load_handler = 0;
};

void reveal(GtkWidget* window) { gtk_widget_set_opacity(window, 1.0); }

void on_frame_painted(GObject* view, GAsyncResult* result, gpointer data) {
    auto* hold = static_cast<Hold*>(data);
    GError* raw_error = nullptr;
    const GObjectPtr<JSCValue> value(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw_error));
    const GErrorPtr error(raw_error);
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // the view is gone
    // A page that could not answer (its process ended, it navigated away)
    // shows as it is rather than staying invisible.
    reveal(hold->window);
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
}

void hold_until_first_frame(GtkWidget* window, WebKitWebView* view) {
    gtk_widget_set_opacity(window, 0.0);
    // The view keeps the hold until it is finalized, which a call under way
    // delays until its answer. Destroying the window cancels that call, so
    // no answer can reach a window that is gone.
    auto* hold = new Hold{window, adopt(g_cancellable_new())};
    g_object_set_data_full(G_OBJECT(view), "ixel-first-frame-hold", hold,
                           [](gpointer data) { delete static_cast<Hold*>(data); });
    g_signal_connect_swapped(window, "destroy", G_CALLBACK(g_cancellable_cancel), hold->cancel.get());
    hold->load_handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), hold);
}

}  // namespace ixel::gtk
