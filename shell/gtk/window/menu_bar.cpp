// Menu bars above a window's web view. A window holds its view directly
// until it first gets a bar; then the view moves into a vertical box below
// the bar, where it stays.
#include "window/window_table.hpp"

namespace ixel::gtk {
namespace {

constexpr const char* kContentBoxKey = "ixel-content-box";
constexpr const char* kMenuBarKey = "ixel-menu-bar";

// The box that holds the window's view (and bar), if it has been made.
GtkBox* existing_content_box(GtkWindow* window) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (!child || !g_object_get_data(G_OBJECT(child), kContentBoxKey)) return nullptr;
    return GTK_BOX(child);
}

// The box, made on first use by moving the view into it.
GtkBox* content_box(GtkWindow* window) {
    if (GtkBox* box = existing_content_box(window)) return box;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (!child) return nullptr;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g_object_set_data(G_OBJECT(box), kContentBoxKey, GINT_TO_POINTER(1));
    g_object_ref(child);
    gtk_container_remove(GTK_CONTAINER(window), child);
    gtk_box_pack_end(GTK_BOX(box), child, TRUE, TRUE, 0);
    g_object_unref(child);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show(box);
    return GTK_BOX(box);
}

}  // namespace

bool WindowTable::set_menu_bar(std::string_view label, GtkWidget* bar) {
    GtkWindow* shown = window(label);
    if (!shown) return false;
    GtkBox* box = bar ? content_box(shown) : existing_content_box(shown);
    if (!box) return bar == nullptr;
    // The box owns its bar; the key only finds it again.
    if (auto* old = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(box), kMenuBarKey))) gtk_widget_destroy(old);
    g_object_set_data(G_OBJECT(box), kMenuBarKey, bar);
    if (bar) {
        gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
        gtk_widget_show_all(bar);
    }
    return true;
}

}  // namespace ixel::gtk
