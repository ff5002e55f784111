/*
 * Registers the program on the session bus under its application id and turns requests arriving
 * there into calls to the program's handlers. Claiming connects the signals and adds one action
 * per menu item, then registers, and succeeds only if no other process holds the id. Activations
 * and actions then reach the stored handlers through static callbacks that carry a raw pointer to
 * the object, which the destructor disconnects.
 */
#include "desktop/application.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "glib/guarded_call.hpp"

namespace ixel::gtk {

// Dots become slashes and hyphens underscores, since D-Bus paths allow no hyphen:
// org.example.my-app gives /org/example/my_app.
std::string application_object_path(std::string_view app_id) {
    std::string path = "/";
    for (const char c : app_id) path += c == '.' ? '/' : c == '-' ? '_' : c;
    return path;
}

Result<std::unique_ptr<Application>> Application::claim(std::string_view app_id, std::span<const TrayMenuItem> items,
                                                        ApplicationHandlers handlers) {
    const std::string id(app_id);
    if (!g_application_id_is_valid(id.c_str())) return fail("not a valid application id: ", id);
    std::unique_ptr<Application> claimed(new Application());
    claimed->handlers_ = std::move(handlers);
    // GTK's application class, for what it does around each request from
    // the bus: it takes the launch's startup id from the request (so the
    // desktop knows which launch the panel answers) and tells the desktop
    // the launch is complete afterwards, which ends its busy cursor.
    claimed->app_ = adopt(G_APPLICATION(gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS)));
    GApplication* app = claimed->app_.get();
    g_signal_connect(app, "activate", G_CALLBACK(&Application::on_activate), claimed.get());
    for (const TrayMenuItem& item : items) {
        // The item's id doubles as the action name, which on_action later hands to the handler.
        // The map keeps its own reference.
        auto action = adopt(g_simple_action_new(std::string(item.id).c_str(), nullptr));
        g_signal_connect(action.get(), "activate", G_CALLBACK(&Application::on_action), claimed.get());
        g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action.get()));
    }

    GError* raw = nullptr;
    const gboolean registered = g_application_register(app, nullptr, &raw);
    GErrorPtr error(raw);
    if (!registered) return fail("cannot register the application id ", id, ": ", error ? error->message : "");
    // Registration also succeeds when another process owns the id, leaving this one a remote; that
    // has to be tested separately.
    if (g_application_get_is_remote(app)) return fail("another process holds the application id ", id);
    return claimed;
}

Application::~Application() {
    if (!app_) return;
    // GTK or the bus may hold references that outlive this object, so no signal may keep pointing
    // at it.
    g_signal_handlers_disconnect_by_data(app_.get(), this);
    gchar** names = g_action_group_list_actions(G_ACTION_GROUP(app_.get()));
    for (gchar** name = names; name && *name; ++name) {
        if (GAction* action = g_action_map_lookup_action(G_ACTION_MAP(app_.get()), *name)) {
            g_signal_handlers_disconnect_by_data(action, this);
        }
    }
    g_strfreev(names);
}

void Application::flush() {
    if (GDBusConnection* bus = g_application_get_dbus_connection(app_.get())) {
        // Blocks until queued messages are written out; errors are ignored.
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
}

void Application::on_activate(GApplication*, gpointer self) {
    call_guarded("the application's activation", [self] {
        auto& handlers = static_cast<Application*>(self)->handlers_;
        if (handlers.activated) handlers.activated();
    });
}

void Application::on_action(GSimpleAction* action, GVariant*, gpointer self) {
    call_guarded("a launcher action", [action, self] {
        auto& handlers = static_cast<Application*>(self)->handlers_;
        if (handlers.action) handlers.action(g_action_get_name(G_ACTION(action)));
    });
}

}  // namespace ixel::gtk
