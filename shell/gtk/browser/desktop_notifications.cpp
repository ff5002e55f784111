/*
 * Shows notifications through the session bus and reports their activation and end to the caller.
 * show() hands out a ticket at once and keeps the handlers under it, while the Notify call is
 * still running; the service's own id joins the entry when the reply arrives. Signals name that
 * id, so they are mapped back to a ticket before a handler runs. An entry is erased in forget(),
 * which calls its gone handler, whether the service closed the notification, refused it or could
 * not be reached.
 */
#include "browser/desktop_notifications.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "glib/gobject_ptr.hpp"
#include "ixel/shown_text.hpp"

namespace ixel::gtk {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";

}  // namespace

struct DesktopNotifications::Impl {
    struct Shown {
        std::optional<guint32> id;  // the service's, once it answered
        // Set when close() comes before the id is known; answered() then sends the request.
        bool close_asked = false;
        Handlers handlers;
    };

    std::string app_name;
    std::string icon_name;
    // Null when there is no session bus. The object still works then, but each notification ends
    // as soon as it is shown.
    GObjectPtr<GDBusConnection> bus;
    // Whether the service reads markup in bodies ("body-markup"); until it
    // has said, bodies are escaped as for one that does, so that no text is
    // ever read as markup.
    bool body_markup = true;
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    guint action_subscription = 0;
    guint closed_subscription = 0;
    unsigned next_ticket = 1;
    std::map<unsigned, Shown> shown;

    // Connecting to the bus blocks; the later calls do not. A failure is not reported here and
    // shows only in the null bus.
    Impl(std::string name, std::string icon) : app_name(std::move(name)), icon_name(std::move(icon)) {
        GError* raw_error = nullptr;
        bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
        GErrorPtr error(raw_error);
        if (!bus) return;
        action_subscription = g_dbus_connection_signal_subscribe(
            bus.get(), kService, kInterface, "ActionInvoked", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            +[](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                gpointer data) {
                guint32 id = 0;
                const char* action = nullptr;
                // "&s" borrows the string from parameters, so it is not freed. The action's name
                // is not examined, because show() offers a single one.
                g_variant_get(parameters, "(u&s)", &id, &action);
                static_cast<Impl*>(data)->activated(id);
            },
            this, nullptr);
        closed_subscription = g_dbus_connection_signal_subscribe(
            bus.get(), kService, kInterface, "NotificationClosed", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            +[](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                gpointer data) {
                guint32 id = 0;
                guint32 reason = 0;
                // The reason must be read to match the signal's format, but every reason ends the
                // notification in the same way.
                g_variant_get(parameters, "(uu)", &id, &reason);
                auto* self = static_cast<Impl*>(data);
                if (const auto ticket = self->ticket_of(id)) self->forget(*ticket);
            },
            this, nullptr);
        ask_capabilities();
    }

    // Cancelling makes an outstanding capabilities call finish without a reply, and unsubscribing
    // stops the signals, whose callbacks hold a plain pointer to this object. Entries still in the
    // map are dropped without calling gone.
    ~Impl() {
        g_cancellable_cancel(cancellable.get());
        if (!bus) return;
        g_dbus_connection_signal_unsubscribe(bus.get(), action_subscription);
        g_dbus_connection_signal_unsubscribe(bus.get(), closed_subscription);
    }

    // An entry still waiting for its id holds an empty optional, which equals no id. An id that is
    // not found is ignored by both signal handlers.
    std::optional<unsigned> ticket_of(guint32 id) const {
        for (const auto& [ticket, entry] : shown) {
            if (entry.id == id) return ticket;
        }
        return std::nullopt;
    }

    // Activation leaves the entry in the map; it goes when the service reports the notification
    // closed.
    void activated(guint32 id) {
        const auto ticket = ticket_of(id);
        if (!ticket) return;
        auto activated = shown[*ticket].handlers.activated;  // it may close the notification
        if (activated) activated();
    }

    // The handler is moved out and the entry erased before the call, so a handler that calls
    // show() or close() meets a consistent map. A second call for the same ticket finds nothing,
    // so gone runs at most once.
    void forget(unsigned ticket) {
        auto it = shown.find(ticket);
        if (it == shown.end()) return;
        auto gone = std::move(it->second.handlers.gone);
        shown.erase(it);
        if (gone) gone();
    }

    // Sent without waiting for an answer. The entry stays until the NotificationClosed signal
    // arrives.
    void call_close(guint32 id) {
        g_dbus_connection_call(bus.get(), kService, kPath, kInterface, "CloseNotification", g_variant_new("(u)", id),
                               nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }

    void ask_capabilities() {
        g_dbus_connection_call(
            bus.get(), kService, kPath, kInterface, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
            G_DBUS_CALL_FLAGS_NONE, -1, cancellable.get(),
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                GError* raw_error = nullptr;
                GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
                GErrorPtr error(raw_error);
                if (!reply) return;  // cancelled (data is gone) or no service yet: bodies stay escaped
                GVariantIter* capabilities = nullptr;
                g_variant_get(reply.get(), "(as)", &capabilities);
                bool markup = false;
                const char* capability = nullptr;
                while (g_variant_iter_next(capabilities, "&s", &capability)) {
                    markup = markup || std::string_view(capability) == "body-markup";
                }
                g_variant_iter_free(capabilities);
                static_cast<Impl*>(data)->body_markup = markup;
            },
            this);
    }

    // Carries the ticket through the C callback, which takes ownership and frees it on success and
    // failure alike.
    struct Pending {
        Impl* impl;
        unsigned ticket;
    };

    unsigned show(const std::string& summary, const std::string& body, Handlers handlers) {
        const unsigned ticket = next_ticket++;
        shown[ticket] = Shown{std::nullopt, false, std::move(handlers)};
        // Here gone runs before show() returns, so the caller does not have the ticket yet. The
        // ticket returned is already forgotten, and closing it does nothing.
        if (!bus) {
            forget(ticket);
            return ticket;
        }
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        // Actions go as pairs of key and label: "default" is the key for activating the
        // notification itself, "Open" its label.
        g_variant_builder_add(&actions, "s", "default");
        g_variant_builder_add(&actions, "s", "Open");
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(icon_name.c_str()));
        // The 0 replaces no earlier notification and the -1 leaves the display time to the
        // service. g_variant_new copies the strings and consumes both builders, so neither needs
        // clearing. A service without markup gets the body unescaped, since it would show the
        // escapes as text.
        g_dbus_connection_call(
            bus.get(), kService, kPath, kInterface, "Notify",
            g_variant_new("(susssasa{sv}i)", app_name.c_str(), 0u, icon_name.c_str(), summary.c_str(),
                          (body_markup ? markup_escaped(body) : body).c_str(), &actions, &hints, -1),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                GError* raw_error = nullptr;
                GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
                GErrorPtr error(raw_error);
                pending->impl->answered(pending->ticket, reply.get());
            },
            new Pending{this, ticket});
        return ticket;
    }

    // No reply means the call failed, and the notification ends through forget(). Otherwise the id
    // is stored, which lets signals find the entry, and a close requested in the meantime is sent.
    void answered(unsigned ticket, GVariant* reply) {
        auto it = shown.find(ticket);
        if (it == shown.end()) return;
        if (!reply) {
            forget(ticket);
            return;
        }
        guint32 id = 0;
        g_variant_get(reply, "(u)", &id);
        it->second.id = id;
        if (it->second.close_asked) call_close(id);
    }

    void close(unsigned ticket) {
        auto it = shown.find(ticket);
        if (it == shown.end()) return;
        if (it->second.id) {
            call_close(*it->second.id);
        } else {
            it->second.close_asked = true;
        }
    }
};

DesktopNotifications::DesktopNotifications(std::string app_name, std::string icon_name)
    : impl_(std::make_unique<Impl>(std::move(app_name), std::move(icon_name))) {}

DesktopNotifications::~DesktopNotifications() = default;

unsigned DesktopNotifications::show(const std::string& summary, const std::string& body, Handlers handlers) {
    return impl_->show(summary, body, std::move(handlers));
}

// Only asks the service to close; gone follows when the service reports it. An unknown or ended
// ticket is ignored.
void DesktopNotifications::close(unsigned ticket) { impl_->close(ticket); }

}  // namespace ixel::gtk
