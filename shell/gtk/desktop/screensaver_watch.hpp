#pragma once
// Whether a screensaver runs (and so, on most desktops, the session is
// locked), from the ActiveChanged signal of the screensaver services on the
// session bus and their answer to GetActive when each comes onto the bus;
// a service that leaves the bus no longer runs.
#include <gio/gio.h>

#include <array>
#include <functional>

#include "glib/gobject_ptr.hpp"

namespace ixel::gtk {

class ScreensaverWatch {
public:
    // `changed` runs on the main thread with true when a screensaver starts
    // and false once none runs. Without a session bus nothing is watched.
    explicit ScreensaverWatch(std::function<void(bool active)> changed);
    ~ScreensaverWatch();
    ScreensaverWatch(const ScreensaverWatch&) = delete;
    ScreensaverWatch& operator=(const ScreensaverWatch&) = delete;

private:
    static void on_active_changed(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                                  const gchar* signal, GVariant* parameters, gpointer self);
    static void on_name_appeared(GDBusConnection*, const gchar* name, const gchar* owner, gpointer self);
    template <std::size_t Service>
    static void on_get_active(GObject* bus, GAsyncResult* result, gpointer self);
    static void on_name_vanished(GDBusConnection*, const gchar* name, gpointer self);
    void set(std::size_t service, bool active);

    std::function<void(bool)> changed_;
    GObjectPtr<GDBusConnection> bus_;
    GObjectPtr<GCancellable> asking_{g_cancellable_new()};  // GetActive calls in flight
    std::array<guint, 2> subscriptions_{};
    std::array<guint, 2> name_watches_{};
    std::array<bool, 2> active_{};  // per service, in kServices' order
};

}  // namespace ixel::gtk
