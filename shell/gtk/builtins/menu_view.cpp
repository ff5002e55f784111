// Menus on screen: GTK menus drawn from the pages' menu nodes (for pop-ups,
// tray icons and window menu bars) and the pop-up itself. A click on a drawn
// item goes to the built-ins' click handler, which decides what it does.
#include <gdk/gdkx.h>

#include "builtins/builtin_platform.hpp"
#include "shortcut/gtk_keys.hpp"
#include "window/window_table.hpp"

namespace ixel::gtk {
namespace {

using Kind = MenuNode::Kind;
using NodePtr = std::shared_ptr<MenuNode>;

// Entries one drawing may create: the core keeps every menu a page holds
// within this (shared submenus counted at each place), so the bound only
// backs that up.
constexpr int kMaxDrawnEntries = static_cast<int>(kMaxMenuEntries);
constexpr int kIconSize = 16;
using ClickPtr = std::shared_ptr<MenuClick>;

struct ItemLink {
    std::weak_ptr<MenuClick> click;
    std::weak_ptr<MenuNode> node;
};

void on_item_activate(GtkMenuItem* widget, gpointer data) {
    auto* link = static_cast<ItemLink*>(data);
    auto click = link->click.lock();
    auto node = link->node.lock();
    if (!click || !*click || !node) return;
    // GTK has toggled a drawn check item already.
    const bool checked = GTK_IS_CHECK_MENU_ITEM(widget) &&
                         gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget)) != FALSE;
    (*click)(node, checked);
}

GtkWidget* draw_menu(const NodePtr& menu, const ClickPtr& click, int& budget);

void draw_accelerator(GtkAccelLabel* label, const std::string& text) {
    if (text.empty()) return;
    // The text was checked when the page gave it: one that does not parse
    // is simply not drawn.
    if (const auto keys = gtk_keys(text)) gtk_accel_label_set_accel(label, keys->key, keys->modifiers);
}

GtkWidget* draw_item(const NodePtr& node, const ClickPtr& click, int& budget) {
    --budget;
    if (node->kind == Kind::separator) return gtk_separator_menu_item_new();
    GtkWidget* item = node->kind == Kind::check ? gtk_check_menu_item_new() : gtk_menu_item_new();
    if (node->kind == Kind::check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node->checked);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    if (node->icon) {
        auto source = pixbuf_of(*node->icon);
        const int scale = std::max(1, gtk_widget_get_scale_factor(item));
        auto scaled = source ? adopt(gdk_pixbuf_scale_simple(source.get(), kIconSize * scale, kIconSize * scale,
                                                              GDK_INTERP_BILINEAR))
                             : nullptr;
        if (scaled) {
            cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(scaled.get(), scale, nullptr);
            gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_surface(surface), FALSE, FALSE, 0);
            cairo_surface_destroy(surface);
        }
    }
    GtkWidget* label = gtk_accel_label_new(node->text.c_str());
    gtk_label_set_use_underline(GTK_LABEL(label), FALSE);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
    draw_accelerator(GTK_ACCEL_LABEL(label), node->accelerator);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(item), box);
    gtk_widget_set_sensitive(item, node->enabled);

    if (node->kind == Kind::submenu) {
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), draw_menu(node, click, budget));
    } else {
        g_signal_connect_data(
            item, "activate", G_CALLBACK(on_item_activate), new ItemLink{click, node},
            [](gpointer data, GClosure*) { delete static_cast<ItemLink*>(data); }, GConnectFlags{});
    }
    gtk_widget_show_all(item);
    return item;
}

void draw_children(GtkMenuShell* shell, const MenuNode& menu, const ClickPtr& click, int& budget) {
    for (const NodePtr& child : menu.children) {
        if (budget <= 0) return;
        gtk_menu_shell_append(shell, draw_item(child, click, budget));
    }
}

// Draws a menu with at most `budget` entries, counting them off.
GtkWidget* draw_menu(const NodePtr& menu, const ClickPtr& click, int& budget) {
    GtkWidget* widget = gtk_menu_new();
    draw_children(GTK_MENU_SHELL(widget), *menu, click, budget);
    return widget;
}

}  // namespace

GtkWidget* draw_gtk_menu(const std::shared_ptr<MenuNode>& menu, const ClickPtr& click) {
    int budget = kMaxDrawnEntries;
    return draw_menu(menu, click, budget);
}

GtkWidget* draw_gtk_menu_bar(const MenuNode& menu, const ClickPtr& click) {
    GtkWidget* bar = gtk_menu_bar_new();
    int budget = kMaxDrawnEntries;
    draw_children(GTK_MENU_SHELL(bar), menu, click, budget);
    return bar;
}

Result<void> popup_gtk_menu(WindowTable& shell, std::string_view label, const std::shared_ptr<MenuNode>& menu,
                            const ClickPtr& click, std::optional<Position> at_point) {
    GtkWindow* window = shell.window(label);
    GdkWindow* gdk_window = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
    if (!gdk_window || !gtk_widget_get_mapped(GTK_WIDGET(window))) {
        return fail("cannot show a menu on ", label, ": it is not shown");
    }
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return fail("there is no pointer");
    GdkRectangle at{0, 0, 1, 1};
    if (at_point) {
        // Physical pixels inside the window, as the page measures them.
        const int scale = shell.scale_of(label);
        at.x = at_point->x / scale;
        at.y = at_point->y / scale;
    } else {
        gdk_window_get_device_position(gdk_window, pointer, &at.x, &at.y, nullptr);
    }
    // The request comes from a page, not from an input event: the menu's
    // grab needs an event to name the pointer and the time.
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
    trigger->button.window = GDK_WINDOW(g_object_ref(gdk_window));
    trigger->button.time = gdk_x11_get_server_time(gdk_window);
    trigger->button.button = 1;
    gdk_event_set_device(trigger, pointer);
    GtkWidget* widget = draw_gtk_menu(menu, click);
    g_object_ref_sink(widget);
    gtk_menu_attach_to_widget(GTK_MENU(widget), GTK_WIDGET(window), nullptr);
    // Items are activated after the menu deactivates: destroy it later.
    const gulong on_deactivate = g_signal_connect(widget, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                                                      g_idle_add(
                                                          [](gpointer data) -> gboolean {
                                                              gtk_widget_destroy(GTK_WIDGET(data));
                                                              g_object_unref(data);
                                                              return G_SOURCE_REMOVE;
                                                          },
                                                          shell);
                                                  }),
                                                  nullptr);
    gtk_menu_popup_at_rect(GTK_MENU(widget), gdk_window, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
    if (!gtk_widget_get_visible(widget)) {
        // No pointer grab, so no menu and no deactivate to come.
        g_signal_handler_disconnect(widget, on_deactivate);
        gtk_widget_destroy(widget);
        g_object_unref(widget);
        return fail("the menu could not be shown (another application holds the pointer)");
    }
    return {};
}

}  // namespace ixel::gtk
