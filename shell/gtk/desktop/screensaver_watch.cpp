#include "desktop/screensaver_watch.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ixel::gtk {
namespace {

// The services that announce ActiveChanged(b): each desktop's screensaver
// owns one of these names (GNOME's both), on whatever object path.
constexpr std::array<const char*, 2> kServices{"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"};

}  // namespace

ScreensaverWatch::ScreensaverWatch(std::function<void(bool)> changed) : changed_(std::move(changed)) {
    bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus_) return;
    for (std::size_t i = 0; i < kServices.size(); ++i) {
        // Only the name's owner is heard: the bus matches the well-known
        // sender name against its current owner.
        subscriptions_[i] = g_dbus_connection_signal_subscribe(bus_.get(), kServices[i], kServices[i], "ActiveChanged",
                                                               nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                               &ScreensaverWatch::on_active_changed, this, nullptr);
    }
}

ScreensaverWatch::~ScreensaverWatch() {
    if (!bus_) return;
    for (const guint id : subscriptions_) {
        if (id != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), id);
    }
}

void ScreensaverWatch::on_active_changed(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                                         const gchar*, GVariant* parameters, gpointer self) {
    auto* watch = static_cast<ScreensaverWatch*>(self);
    if (interface == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    const auto service = std::find_if(kServices.begin(), kServices.end(),
                                      [&](const char* name) { return std::strcmp(name, interface) == 0; });
    if (service == kServices.end()) return;
    gboolean active = FALSE;
    g_variant_get(parameters, "(b)", &active);
    watch->active_[static_cast<std::size_t>(service - kServices.begin())] = active != FALSE;
    watch->changed_(std::ranges::any_of(watch->active_, [](bool a) { return a; }));
}

}  // namespace ixel::gtk
