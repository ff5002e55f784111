/*
 * Reads one property of the tray watcher over the session bus and turns the outcome into a single
 * yes or no. The caller's function travels through the call as a heap copy that the reply callback
 * takes back and frees. A failed call, a timeout and a value that isn't a boolean all end as
 * false.
 */
#include "desktop/tray_host.hpp"

#include <gio/gio.h>

#include <memory>
#include <utility>

#include "glib/gobject_ptr.hpp"
#include "glib/guarded_call.hpp"

namespace ixel::gtk {
namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

using Answer = std::function<void(bool present)>;

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
    bool present = false;
    if (reply) {
        GVariantPtr value;
        {
            GVariant* raw = nullptr;
            // The property arrives boxed in a variant; unpacking it hands over a new reference,
            // which `value` then releases.
            g_variant_get(reply.get(), "(v)", &raw);
            value.reset(raw);
        }
        present = g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value.get());
    }
    call_guarded("the tray host check", *answer, present);
}

}  // namespace

// Without a bus the answer is given before this function returns, so the caller must be ready for
// it by then.
void ask_tray_host(std::chrono::milliseconds timeout, std::function<void(bool present)> answer) {
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) {
        call_guarded("the tray host check", answer, false);
        return;
    }
    g_dbus_connection_call(bus.get(), kWatcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kWatcher, "IsStatusNotifierHostRegistered"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                           static_cast<int>(timeout.count()), nullptr, &on_reply,
                           std::make_unique<Answer>(std::move(answer)).release());  // on_reply owns it
}

}  // namespace ixel::gtk
