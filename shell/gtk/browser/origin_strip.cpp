/*
 * Puts a warning bar above a web view and keeps it, together with the window title, in step with
 * the page committed. Installing it wraps the view in a box, and from then on each commit
 * recomputes host, visibility and title; the button loads the dashboard as the program's own load.
 * The committed address comes from the navigation facts, so keeping those must start before this:
 * handlers run in the order they were connected, and an update run first would read the previous
 * page.
 */
#include "browser/origin_strip.hpp"

#include <memory>
#include <utility>

#include "browser/navigation_facts.hpp"
#include "ixel/origin_strip.hpp"

namespace ixel::gtk {
namespace {

constexpr char kStripKey[] = "ixel-origin-strip";

struct Strip {
    OriginStripSetup setup;
    std::string title;           // the panel's own title
    GtkWidget* bar = nullptr;    // owned by the box that holds the view
    GtkWidget* label = nullptr;  // owned by the bar
};

void update(WebKitWebView* view, Strip& strip) {
    // Computed from the title saved at the start, never from the window's present one, so hosts do
    // not pile up in it.
    const OriginStrip shown = origin_strip(*strip.setup.policy, committed_uri(view), strip.title);
    gtk_label_set_text(GTK_LABEL(strip.label), shown.host.c_str());
    gtk_widget_set_visible(strip.bar, shown.shown);
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(window)) gtk_window_set_title(GTK_WINDOW(window), shown.title.c_str());
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) update(view, *static_cast<Strip*>(data));
}

void on_response(GtkInfoBar*, int response, gpointer data) {
    if (response != GTK_RESPONSE_OK) return;  // the bar's own keys (Escape) do nothing
    auto* view = static_cast<WebKitWebView*>(data);
    const auto* strip = static_cast<Strip*>(g_object_get_data(G_OBJECT(view), kStripKey));
    load_by_program(view, strip->setup.dashboard_url.c_str());
}

// The bar: the host at the start, the button at the end; hidden until the
// panel leaves the dashboard, and never shown along with its window.
GtkWidget* make_bar(WebKitWebView* view, Strip& strip) {
    strip.bar = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(strip.bar), GTK_MESSAGE_WARNING);
    strip.label = gtk_label_new("");
    gtk_label_set_ellipsize(GTK_LABEL(strip.label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_xalign(GTK_LABEL(strip.label), 0.0F);
    // Shown by itself, since the bar is left out of show-all and update() switches only the bar.
    gtk_widget_show(strip.label);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(strip.bar))), strip.label);
    gtk_info_bar_add_button(GTK_INFO_BAR(strip.bar), strip.setup.back_label.c_str(), GTK_RESPONSE_OK);
    g_signal_connect(strip.bar, "response", G_CALLBACK(on_response), view);
    gtk_widget_set_no_show_all(strip.bar, TRUE);
    return strip.bar;
}

}  // namespace

void show_origin_off_dashboard(WebKitWebView* view, OriginStripSetup setup) {
    GtkWidget* holder = gtk_widget_get_parent(GTK_WIDGET(view));
    if (!holder) return;
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    const char* title = GTK_IS_WINDOW(window) ? gtk_window_get_title(GTK_WINDOW(window)) : nullptr;
    auto strip = std::make_unique<Strip>(Strip{.setup = std::move(setup), .title = title ? title : ""});
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), make_bar(view, *strip), FALSE, FALSE, 0);
    // Removal drops the holder's reference, which may be the last; this one keeps the view alive
    // until the box has it.
    g_object_ref(view);
    gtk_container_remove(GTK_CONTAINER(holder), GTK_WIDGET(view));
    gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view), TRUE, TRUE, 0);
    g_object_unref(view);
    gtk_container_add(GTK_CONTAINER(holder), box);
    gtk_widget_show(box);
    // Connected before release(), after which strip.get() would be null. The view then owns the
    // Strip and deletes it when it goes.
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), strip.get());
    g_object_set_data_full(G_OBJECT(view), kStripKey, strip.release(),
                           [](gpointer data) { delete static_cast<Strip*>(data); });
}

}  // namespace ixel::gtk
