/*
 * Follows logind's lock state through a chain of asynchronous steps: the constructor asks for the
 * caller's session, the reply's path leads to a proxy for it, and the finished proxy is stored and
 * read once. After that each property change leads to the same comparison with the last reported
 * state. One cancellable covers both lookups, so destroying the watch stops the chain at whichever
 * step it has reached.
 */
#include "desktop/session_lock_watch.hpp"

#include <utility>

namespace ixel::gtk {
namespace {

constexpr const char* kLogin = "org.freedesktop.login1";

// The callbacks run after the watch has gone only with a cancelled result:
// they look at `self` only when the step succeeded.
template <typename T>
T* finished_for(gpointer self, GError* error) {
    // Takes ownership of the error, so the failure path frees it here and callers only test for
    // null.
    const GErrorPtr owned(error);
    return error == nullptr ? static_cast<T*>(self) : nullptr;
}

}  // namespace

SessionLockWatch::SessionLockWatch(std::function<void(bool)> changed)
    : changed_(std::move(changed)), cancellable_(g_cancellable_new()) {
    const GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
    if (!bus) return;
    // "auto" is the caller's own session; its real object path is the one
    // whose property changes are announced.
    g_dbus_connection_call(bus.get(), kLogin, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           "GetSession", g_variant_new("(s)", "auto"), G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable_.get(),
                           &SessionLockWatch::on_session_found, this);
}

SessionLockWatch::~SessionLockWatch() {
    g_cancellable_cancel(cancellable_.get());
    // The handler carries `this` as its data, so it must go before the watch does, even if the
    // proxy lives on elsewhere.
    if (session_) g_signal_handlers_disconnect_by_data(session_.get(), this);
}

void SessionLockWatch::on_session_found(GObject* bus, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    auto* watch = finished_for<SessionLockWatch>(self, error);
    if (watch == nullptr) return;
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    // The flag drops only the object's ordinary signals; the proxy still loads its properties and
    // follows their changes.
    g_dbus_proxy_new(G_DBUS_CONNECTION(bus), G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS, nullptr, kLogin, path,
                     "org.freedesktop.login1.Session", watch->cancellable_.get(), &SessionLockWatch::on_proxy_ready,
                     watch);
    // `path` points into the reply, so the reply is released only after the proxy call has taken
    // it.
    g_variant_unref(reply);
}

void SessionLockWatch::on_proxy_ready(GObject*, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GDBusProxy* proxy = g_dbus_proxy_new_finish(result, &error);
    auto* watch = finished_for<SessionLockWatch>(self, error);
    if (watch == nullptr) return;
    watch->session_.reset(proxy);
    g_signal_connect(proxy, "g-properties-changed", G_CALLBACK(&SessionLockWatch::on_properties_changed), watch);
    watch->report();
}

void SessionLockWatch::on_properties_changed(GDBusProxy*, GVariant*, GStrv, gpointer self) {
    static_cast<SessionLockWatch*>(self)->report();
}

// Runs for a change of any property, so an unchanged hint is filtered out. A missing or
// non-boolean hint counts as unlocked. As `locked_` starts false, a session unlocked at start
// reports nothing, while one already locked reports true.
void SessionLockWatch::report() {
    const GVariantPtr hint(g_dbus_proxy_get_cached_property(session_.get(), "LockedHint"));
    const bool locked = hint && g_variant_is_of_type(hint.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(hint.get());
    if (locked == locked_) return;
    locked_ = locked;
    changed_(locked);
}

}  // namespace ixel::gtk
