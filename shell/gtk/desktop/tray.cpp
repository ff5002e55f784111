#include "desktop/tray.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <vector>

#include "desktop/indicator.hpp"
#include "desktop/tray_icon_file.hpp"
#include "glib/gobject_ptr.hpp"
#include "glib/guarded_call.hpp"
#include "shortcut/gtk_keys.hpp"

namespace ixel::gtk {

struct Tray::Impl {
    struct Item {
        Impl* tray = nullptr;
        std::string id;
        std::string label;
        GtkWidget* widget = nullptr;  // owned by the menu
        gulong handler = 0;
        guint accel_key = 0;  // the accelerator shown, 0 for none
        GdkModifierType accel_mods{};
    };

    std::function<void(std::string_view)> on_item;
    std::vector<std::unique_ptr<Item>> items;
    GObjectPtr<GtkAccelGroup> accel_group;
    GObjectPtr<GtkMenu> menu;  // our reference, sunk
    GObjectPtr<GDBusConnection> session_bus;
    std::unique_ptr<Indicator> indicator;  // shows the menu once it exists

    ~Impl() {
        for (auto& item : items) {
            if (item->widget && item->handler) g_signal_handler_disconnect(item->widget, item->handler);
        }
        // The indicator destroys the menu it shows.
        if (indicator) {
            indicator.reset();
        } else if (menu) {
            gtk_widget_destroy(GTK_WIDGET(menu.get()));
        }
        menu.reset();
    }

    static void activated(GtkMenuItem*, gpointer data) {
        auto* item = static_cast<Item*>(data);
        // Copies: the handler may end the tray (quit) while it runs.
        const auto handler = item->tray->on_item;
        const std::string id = item->id;
        if (handler) call_guarded("the tray menu item " + id, handler, id);
    }

    // Shows `text` as the item's accelerator, replacing the one shown before;
    // fails when it is no accelerator GTK knows. The accelerator is
    // attached through an accel group that no window uses: it is only shown
    // (and exported to the tray host as the item's shortcut); the keys act
    // through the global shortcut.
    Result<void> show_accelerator(Item& item, std::string_view text) {
        GtkKeys keys;
        if (!text.empty()) {
            auto read = gtk_keys(text);
            if (!read) return std::move(read).error();
            keys = *read;
        }
        const guint key = keys.key;
        const GdkModifierType mods = keys.modifiers;
        if (item.accel_key != 0) {
            gtk_widget_remove_accelerator(item.widget, accel_group.get(), item.accel_key, item.accel_mods);
        }
        item.accel_key = key;
        item.accel_mods = mods;
        if (key != 0) gtk_widget_add_accelerator(item.widget, "activate", accel_group.get(), key, mods, GTK_ACCEL_VISIBLE);
        return {};
    }

    // One plain item.
    Result<void> add_item(const TrayMenuItem& entry) {
        auto item = std::make_unique<Item>();
        item->tray = this;
        item->id = std::string(entry.id);
        item->label = std::string(entry.label);
        item->widget = gtk_menu_item_new_with_label(item->label.c_str());
        const std::string failed = "cannot create the tray menu item '" + item->id + "'";
        if (!item->widget) return fail(failed);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), item->widget);  // the menu owns it from here
        if (auto shown = show_accelerator(*item, entry.accelerator); !shown) {
            return fail(failed, ": ", shown.error().message);
        }
        gtk_widget_show(item->widget);
        item->handler = g_signal_connect(item->widget, "activate", G_CALLBACK(&Impl::activated), item.get());
        items.push_back(std::move(item));
        return {};
    }
};

Tray::Tray() : impl_(std::make_unique<Impl>()) {}

Tray::~Tray() = default;

Result<std::unique_ptr<Tray>> Tray::create(std::string_view id, TrayIconImage icon, std::string_view tooltip,
                                           std::span<const TrayMenuItem> items,
                                           std::function<void(std::string_view item_id)> on_item) {
    // Built into a local tray: on any failure its destructor takes down what
    // exists so far, and no icon stays behind.
    std::unique_ptr<Tray> tray(new Tray());
    Impl& impl = *tray->impl_;
    impl.on_item = std::move(on_item);

    impl.accel_group = adopt(gtk_accel_group_new());
    impl.menu = adopt(GTK_MENU(g_object_ref_sink(gtk_menu_new())));
    if (!impl.accel_group || !impl.menu) return fail("cannot create the tray menu");
    for (const TrayMenuItem& item : items) IXEL_TRY(impl.add_item(item));

    const Result<std::string> dir = private_icon_dir(own_icon_dir(id));
    if (!dir) return fail("cannot create the tray icon: ", dir.error().message);
    // One file per process, so two running copies never touch each other's.
    const std::string icon_name = file_safe(id) + "-tray-" + std::to_string(getpid());

    // The indicator connects to the session bus asynchronously and can miss a
    // watcher that answers before that connection is made; connecting first
    // leaves the library an established connection. Without a bus it falls
    // back to a plain tray icon, so a failure here is not an error and its
    // GError is not asked for.
    impl.session_bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));

    // Without a tray host the library falls back to a plain status icon and
    // looks for the icon folder in the icon theme's search path with a loop
    // that reads past the end of that list when the folder is not on it.
    // With the folder on the list the loop stops there.
    gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), dir->c_str());

    impl.indicator = Indicator::create(std::string(id), icon_name, *dir);
    if (!impl.indicator) return fail("cannot create the tray icon");
    if (auto shown = impl.indicator->show_pixels(IconPixels{icon.rgba, icon.width, icon.height}, *dir, icon_name);
        !shown) {
        return fail("cannot create the tray icon: ", shown.error().message);
    }
    // The item format of this library version has no tooltip of its own: the
    // title and the icon's description carry the text.
    impl.indicator->set_description(std::string(tooltip));
    impl.indicator->set_title(std::string(tooltip), false);
    impl.indicator->set_menu(GTK_WIDGET(impl.menu.get()));
    impl.indicator->set_visible(true);
    return tray;
}

void Tray::show_trigger(std::string_view item_id, std::string_view trigger) {
    for (auto& item : impl_->items) {
        if (item->id != item_id) continue;
        // A description that reads as an accelerator is shown as one; any
        // other text (a desktop may describe the trigger in words) goes
        // beside the label.
        const bool shown = !trigger.empty() && impl_->show_accelerator(*item, trigger).ok();
        // Showing no accelerator only removes one: it cannot fail.
        if (!shown) (void)impl_->show_accelerator(*item, "");
        const std::string label = shown || trigger.empty() ? item->label : item->label + " (" + std::string(trigger) + ")";
        gtk_menu_item_set_label(GTK_MENU_ITEM(item->widget), label.c_str());
        return;
    }
}

}  // namespace ixel::gtk
