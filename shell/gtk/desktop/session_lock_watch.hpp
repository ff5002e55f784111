#pragma once
// Whether the session is locked, from the session manager's LockedHint
// (logind on the system bus), followed as it changes.
#include <gio/gio.h>

#include <functional>

#include "glib/gobject_ptr.hpp"

namespace ixel::gtk {

class SessionLockWatch {
public:
    // `changed` runs on the main thread with the hint whenever it changes.
    // Without a system bus or a session of this process, nothing is watched.
    explicit SessionLockWatch(std::function<void(bool locked)> changed);
    ~SessionLockWatch();
    SessionLockWatch(const SessionLockWatch&) = delete;
    SessionLockWatch& operator=(const SessionLockWatch&) = delete;

private:
    static void on_session_found(GObject* bus, GAsyncResult* result, gpointer self);
    static void on_proxy_ready(GObject*, GAsyncResult* result, gpointer self);
    static void on_properties_changed(GDBusProxy* proxy, GVariant*, GStrv, gpointer self);
    void report();

    std::function<void(bool)> changed_;
    GObjectPtr<GCancellable> cancellable_;  // ends the lookups when the watch goes
    GObjectPtr<GDBusProxy> session_;
    bool locked_ = false;
};

}  // namespace ixel::gtk
