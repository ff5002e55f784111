#include "desktop/screensaver_watch.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ixel::gtk {
namespace {

// The services that announce ActiveChanged(b): each desktop's screensaver
// owns one of these names (GNOME's both), on whatever object path. Each
// also answers GetActive on its path here.
constexpr std::array<const char*, 2> kServices{"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"};
constexpr std::array<const char*, 2> kPaths{"/org/freedesktop/ScreenSaver", "/org/gnome/ScreenSaver"};

// The position of `name` in kServices, or kServices.size().
std::size_t service_index(const gchar* name) {
    if (name == nullptr) return kServices.size();
    const auto service = std::find_if(kServices.begin(), kServices.end(),
                                      [&](const char* known) { return std::strcmp(known, name) == 0; });
    return static_cast<std::size_t>(service - kServices.begin());
}

// How long a screensaver that appeared has to say whether it is active.
constexpr int kAskTimeoutMs = 3000;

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
        // A screensaver that ends without announcing it (it quits, crashes
        // or is replaced) no longer runs: its last word "active" must not
        // keep the bubble hidden for good, and its successor's signals come
        // from another connection.
        // A screensaver that is already running when the program starts,
        // or that comes onto the bus already active, announces nothing:
        // each new owner is asked.
        name_watches_[i] = g_bus_watch_name_on_connection(bus_.get(), kServices[i], G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                          &ScreensaverWatch::on_name_appeared,
                                                          &ScreensaverWatch::on_name_vanished, this, nullptr);
    }
}

ScreensaverWatch::~ScreensaverWatch() {
    g_cancellable_cancel(asking_.get());
    if (!bus_) return;
    for (const guint id : subscriptions_) {
        if (id != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), id);
    }
    for (const guint id : name_watches_) {
        if (id != 0) g_bus_unwatch_name(id);
    }
}

void ScreensaverWatch::set(std::size_t service, bool active) {
    active_[service] = active;
    changed_(std::ranges::any_of(active_, [](bool a) { return a; }));
}

void ScreensaverWatch::on_active_changed(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                                         const gchar*, GVariant* parameters, gpointer self) {
    auto* watch = static_cast<ScreensaverWatch*>(self);
    const std::size_t service = service_index(interface);
    if (service == kServices.size() || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean active = FALSE;
    g_variant_get(parameters, "(b)", &active);
    watch->set(service, active != FALSE);
}

void ScreensaverWatch::on_name_appeared(GDBusConnection* bus, const gchar* name, const gchar* owner, gpointer self) {
    auto* watch = static_cast<ScreensaverWatch*>(self);
    const std::size_t service = service_index(name);
    if (service == kServices.size()) return;
    // Asked of the owner that appeared, so a successor's answer is never
    // taken for it. The reply and the owner's signals come in the order the
    // owner sent them, so whichever arrives last is its current state.
    constexpr std::array<GAsyncReadyCallback, 2> kAnswered{&ScreensaverWatch::on_get_active<0>,
                                                           &ScreensaverWatch::on_get_active<1>};
    g_dbus_connection_call(bus, owner, kPaths[service], kServices[service], "GetActive", nullptr,
                           G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kAskTimeoutMs,
                           watch->asking_.get(), kAnswered[service], watch);
}

template <std::size_t Service>
void ScreensaverWatch::on_get_active(GObject* bus, GAsyncResult* result, gpointer self) {
    // No reply when the call was cancelled, which means the watch is gone,
    // or when the screensaver does not answer: it is then taken at its
    // signals alone.
    const GVariantPtr reply{g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr)};
    if (!reply) return;
    gboolean active = FALSE;
    g_variant_get(reply.get(), "(b)", &active);
    static_cast<ScreensaverWatch*>(self)->set(Service, active != FALSE);
}

void ScreensaverWatch::on_name_vanished(GDBusConnection*, const gchar* name, gpointer self) {
    auto* watch = static_cast<ScreensaverWatch*>(self);
    const std::size_t service = service_index(name);
    // Also called once at start for a name nobody owns: nothing to report.
    if (service == kServices.size() || !watch->active_[service]) return;
    watch->set(service, false);
}

}  // namespace ixel::gtk
