// Menus on screen: GTK menus drawn from the pages' menu nodes (for pop-ups,
// tray icons and window menu bars), the pop-up itself, and the redraw after
// a change. A click on a drawn item reaches the owning page as an
// "ixel-menu" event; the entries of the default menu run editing commands.
#include <gdk/gdkx.h>

#include "builtins/shared.hpp"
#include "shortcut/gtk_keys.hpp"
#include "window/gtk_shell.hpp"

namespace ixel::gtk {
namespace {

using Kind = MenuNode::Kind;
using NodePtr = std::shared_ptr<MenuNode>;

// Entries one drawing may create: shared submenus could otherwise multiply.
constexpr int kMaxDrawnEntries = 5000;
constexpr int kIconSize = 16;
constexpr std::string_view kMenuEvent = "ixel-menu";

struct ItemLink {
    std::weak_ptr<BuiltinState> state;
    std::weak_ptr<MenuNode> node;
};

void on_item_activate(GtkMenuItem* widget, gpointer data) {
    auto* link = static_cast<ItemLink*>(data);
    auto state = link->state.lock();
    auto node = link->node.lock();
    if (!state || !node) return;
    if (node->kind == Kind::check) {
        // GTK has toggled the drawn item already; the node follows it and
        // every other drawing of it is redrawn.
        node->checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget)) != FALSE;
        queue_menus_redraw(*state);
    }
    if (!node->editing_command.empty()) {
        if (PageState* owner = live_page(*state, node->owner)) {
            webkit_web_view_execute_editing_command(owner->view, node->editing_command.c_str());
        }
        return;
    }
    send_to_page(*state, node->owner, kMenuEvent, menu_activation(*node));
}

GtkWidget* draw_menu(BuiltinState& state, const NodePtr& menu, int& budget);

void draw_accelerator(GtkAccelLabel* label, const std::string& text) {
    if (text.empty()) return;
    // The text was checked when the page gave it: one that does not parse
    // is simply not drawn.
    if (const auto keys = gtk_keys(text)) gtk_accel_label_set_accel(label, keys->key, keys->modifiers);
}

GtkWidget* draw_item(BuiltinState& state, const NodePtr& node, int& budget) {
    --budget;
    if (node->kind == Kind::separator) return gtk_separator_menu_item_new();
    GtkWidget* item = node->kind == Kind::check ? gtk_check_menu_item_new() : gtk_menu_item_new();
    if (node->kind == Kind::check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node->checked);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    if (node->icon) {
        GdkPixbuf* source = node->icon->pixbuf.get();
        const int scale = std::max(1, gtk_widget_get_scale_factor(item));
        auto scaled = adopt(gdk_pixbuf_scale_simple(source, kIconSize * scale, kIconSize * scale, GDK_INTERP_BILINEAR));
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
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), draw_menu(state, node, budget));
    } else {
        g_signal_connect_data(
            item, "activate", G_CALLBACK(on_item_activate), new ItemLink{state.self, node},
            [](gpointer data, GClosure*) { delete static_cast<ItemLink*>(data); }, GConnectFlags{});
    }
    gtk_widget_show_all(item);
    return item;
}

void draw_children(BuiltinState& state, GtkMenuShell* shell, const MenuNode& menu, int& budget) {
    for (const NodePtr& child : menu.children) {
        if (budget <= 0) return;
        gtk_menu_shell_append(shell, draw_item(state, child, budget));
    }
}

// Draws a menu with at most `budget` entries, counting them off.
GtkWidget* draw_menu(BuiltinState& state, const NodePtr& menu, int& budget) {
    GtkWidget* widget = gtk_menu_new();
    draw_children(state, GTK_MENU_SHELL(widget), *menu, budget);
    return widget;
}

}  // namespace

GtkWidget* build_gtk_menu(BuiltinState& state, const std::shared_ptr<MenuNode>& menu) {
    int budget = kMaxDrawnEntries;
    return draw_menu(state, menu, budget);
}

GtkWidget* build_gtk_menu_bar(BuiltinState& state, const MenuNode& menu) {
    GtkWidget* bar = gtk_menu_bar_new();
    int budget = kMaxDrawnEntries;
    draw_children(state, GTK_MENU_SHELL(bar), menu, budget);
    return bar;
}

Result<void> popup_menu(BuiltinState& state, const Call& call, const std::shared_ptr<MenuNode>& menu,
                        const std::string& label, std::optional<std::pair<std::int64_t, std::int64_t>> at_point) {
    GtkWindow* window = state.context.shell.window(label);
    GdkWindow* gdk_window = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
    if (!gdk_window || !gtk_widget_get_mapped(GTK_WIDGET(window))) {
        return args::failed(call.args, "cannot show a menu on " + label + ": it is not shown");
    }
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return args::failed(call.args, "there is no pointer");
    GdkRectangle at{0, 0, 1, 1};
    if (at_point) {
        // Physical pixels inside the window, as the page measures them.
        const int scale = state.context.shell.scale_of(label);
        at.x = static_cast<int>(at_point->first / scale);
        at.y = static_cast<int>(at_point->second / scale);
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
    GtkWidget* widget = build_gtk_menu(state, menu);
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
        return args::failed(call.args, "the menu could not be shown (another application holds the pointer)");
    }
    return {};
}

void queue_menus_redraw(BuiltinState& state) {
    if (state.menus_redraw_queued) return;
    state.menus_redraw_queued = true;
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto state = static_cast<std::weak_ptr<BuiltinState>*>(data)->lock();
            if (!state) return G_SOURCE_REMOVE;
            state->menus_redraw_queued = false;
            redraw_window_menus(*state);
            redraw_tray_menus(*state);
            return G_SOURCE_REMOVE;
        },
        new std::weak_ptr<BuiltinState>(state.self),
        [](gpointer data) { delete static_cast<std::weak_ptr<BuiltinState>*>(data); });
}

}  // namespace ixel::gtk
