/*
 * Opens pop-up windows for a view's pages when the policy allows it, and places, titles and closes
 * them. A create request that is granted builds a window around a new view; it stays hidden until
 * the engine says the view is ready, when the size asked for is read and the window is placed
 * relative to its opener. Commits and title changes each rewrite the title bar, and the page's
 * close destroys the window. The opener is found through the transient-for link, which placing and
 * titling rely on.
 */
#include "browser/popups.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "browser/navigation_facts.hpp"
#include "browser/page_asker.hpp"
#include "glib/gobject_ptr.hpp"
#include "ixel/placement.hpp"
#include "ixel/settings.hpp"

namespace ixel::gtk {
namespace {

std::optional<Frame> frame_of(GtkWidget* toplevel) {
    GdkWindow* gdk = gtk_widget_get_window(toplevel);
    // Without a mapped window there is no position to go by, and the caller falls back to the work
    // area.
    if (!gdk || !gtk_widget_get_mapped(toplevel)) return std::nullopt;
    GdkRectangle rect{};
    gdk_window_get_frame_extents(gdk, &rect);
    // Clamped before the cast, since a width of -1 would turn into 4294967295 as an unsigned
    // number.
    return Frame{{rect.x, rect.y}, {static_cast<std::uint32_t>(std::max(rect.width, 0)),
                                    static_cast<std::uint32_t>(std::max(rect.height, 0))}};
}

// The work area of the opener's monitor, or of the primary one.
Frame work_area_near(GtkWidget* toplevel) {
    GdkDisplay* display = gtk_widget_get_display(toplevel);
    GdkWindow* gdk = gtk_widget_get_window(toplevel);
    GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    // Some displays name no primary monitor, so the first one comes next, and with no monitor at
    // all a 1024 by 768 area at 0,0 serves.
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{0, 0, 1024, 768};
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    return Frame{{area.x, area.y}, {static_cast<std::uint32_t>(area.width), static_cast<std::uint32_t>(area.height)}};
}

// Sizes the pop-up as its page asked, places it over the opener's window and shows it.
void on_ready_to_show(WebKitWebView* popup, gpointer) {
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(popup));
    GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(window));
    // Without a parent the pop-up stands in for its opener; not being mapped yet, it has no frame
    // and the work area is used.
    GtkWidget* opener = parent ? GTK_WIDGET(parent) : window;

    GdkRectangle asked{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(popup), &asked);
    std::optional<Size> requested;
    // Both sides are needed: a page that gives a width of 500 and a height of 0 counts as having
    // asked for no size.
    if (asked.width > 0 && asked.height > 0) {
        requested = Size{static_cast<std::uint32_t>(asked.width), static_cast<std::uint32_t>(asked.height)};
    }
    const Frame area = work_area_near(opener);
    const Frame placed = place_popup(requested, frame_of(opener).value_or(area), area);
    gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(placed.size.width),
                                static_cast<int>(placed.size.height));
    gtk_window_move(GTK_WINDOW(window), placed.position.x, placed.position.y);
    gtk_widget_show_all(window);
    // Repeated because a window manager may choose its own place when the window is mapped and
    // disregard the earlier move.
    gtk_window_move(GTK_WINDOW(window), placed.position.x, placed.position.y);
}

// The title bar names the host of the page shown, then its title: a pop-up
// has no address bar, and sign-in pop-ups pass through several hosts.
// A page without a title leaves the opener's, so that the window always has
// a name (screen readers read it).
void show_title_and_host(WebKitWebView* popup) {
    const char* title = webkit_web_view_get_title(popup);
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(popup));
    if (!GTK_IS_WINDOW(window)) return;
    GtkWindow* opener = gtk_window_get_transient_for(GTK_WINDOW(window));
    const char* opener_title = opener ? gtk_window_get_title(opener) : nullptr;
    const char* shown = title && *title ? title : opener_title ? opener_title : "";
    const std::string text = popup_title(committed_uri(popup), shown);
    gtk_window_set_title(GTK_WINDOW(window), text.c_str());
}

void on_title_changed(WebKitWebView* popup, GParamSpec*, gpointer) { show_title_and_host(popup); }

void on_load_changed(WebKitWebView* popup, WebKitLoadEvent event, gpointer) {
    // A new page can commit without the title changing, and the host in the bar must still follow.
    if (event == WEBKIT_LOAD_COMMITTED) show_title_and_host(popup);
}

void on_close(WebKitWebView* popup, gpointer) {
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(popup));
    if (GTK_IS_WINDOW(window)) gtk_widget_destroy(window);
}

GtkWidget* make_popup(WebKitWebView* opener_view) {
    auto content_manager = adopt(webkit_user_content_manager_new());
    auto settings = adopt(webkit_settings_new_with_settings("enable-javascript", TRUE,
                                                            "javascript-can-open-windows-automatically", FALSE,
                                                            nullptr));
    // Its own content manager: the bridge tells windows apart by it.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener_view, "settings",
                                              settings.get(), "user-content-manager", content_manager.get(), nullptr));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    const std::string role(kPopup);
    gtk_window_set_role(GTK_WINDOW(window), role.c_str());
    GtkWidget* opener_window = gtk_widget_get_toplevel(GTK_WIDGET(opener_view));
    if (GTK_IS_WINDOW(opener_window)) {
        gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(opener_window));
        gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
        if (const char* title = gtk_window_get_title(GTK_WINDOW(opener_window))) {
            gtk_window_set_title(GTK_WINDOW(window), title);  // until its page has a title
        }
        if (GdkPixbuf* icon = gtk_window_get_icon(GTK_WINDOW(opener_window))) gtk_window_set_icon(GTK_WINDOW(window), icon);
    }
    // Over the panel, which stays above other windows.
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(view, "ready-to-show", G_CALLBACK(on_ready_to_show), nullptr);
    keep_navigation_facts(view);  // first: the page committed is known to the title
    g_signal_connect(view, "notify::title", G_CALLBACK(on_title_changed), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "close", G_CALLBACK(on_close), nullptr);
    return GTK_WIDGET(view);
}

GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
    auto& opener = *static_cast<PopupOpener*>(data);
    const bool gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
    // A null return tells the engine that no window opens.
    if (answer_popup(*opener.policy, asker_of(view), gesture) != BrowserAnswer::grant) return nullptr;
    GtkWidget* popup = make_popup(view);
    // Runs before the view is returned, so whatever it connects is there before the engine loads a
    // page into it. Nothing in make_popup handles "create", so a pop-up opens further ones only if
    // this sets it up.
    if (opener.watch) opener.watch(WEBKIT_WEB_VIEW(popup));
    return popup;
}

}  // namespace

void open_popups_from(WebKitWebView* view, PopupOpener& opener) {
    // Only the address of opener is kept, so it has to stay valid while the view can still ask for
    // windows.
    g_signal_connect(view, "create", G_CALLBACK(on_create), &opener);
}

}  // namespace ixel::gtk
