/*
 * Binds one global shortcut over D-Bus, with a protocol client deciding each next step. start()
 * connects to the session bus, creates the client, subscribes to the signals and makes the first
 * call. After that the work is driven by GLib callbacks: replied() takes method replies, signal()
 * checks a signal and picks its handler, and both pass the unpacked values to the client. Where
 * the client answers with a next call, make() sends it. Without a bus, start() returns before any
 * callback is set up, so the callbacks can rely on both bus and client.
 */
#include "shortcut/portal_shortcut.hpp"

#include <gio/gio.h>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "glib/gobject_ptr.hpp"
#include "glib/guarded_call.hpp"
#include "ixel/warning.hpp"

namespace ixel::gtk {
namespace {

using portal::BoundShortcut;
using portal::ResponseResults;

// GLib wants null-terminated strings, which a string_view does not promise, hence the copy.
std::string str(std::string_view text) { return std::string(text); }

// a(sa{sv}) as the portal reports shortcuts.
std::vector<BoundShortcut> read_shortcuts(GVariant* list) {
    std::vector<BoundShortcut> shortcuts;
    GVariantIter iter;
    g_variant_iter_init(&iter, list);
    const gchar* id = nullptr;
    GVariant* raw_props = nullptr;
    // The id is borrowed from the list, but "@a{sv}" yields a new reference on each turn, which
    // props must release.
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &raw_props)) {
        GVariantPtr props(raw_props);
        BoundShortcut shortcut{id, {}};
        const gchar* trigger = nullptr;
        // A missing entry, or one that is not a string, fails the lookup and leaves the
        // description empty.
        if (g_variant_lookup(props.get(), "trigger_description", "&s", &trigger)) shortcut.trigger_description = trigger;
        shortcuts.push_back(std::move(shortcut));
    }
    return shortcuts;
}

// Entries that are missing or of another type are skipped, so their fields keep their defaults and
// the client sees what is left.
ResponseResults read_results(GVariant* results) {
    ResponseResults read;
    // The session handle is a string in the portal's documentation and an
    // object path in some implementations: both are taken.
    if (GVariantPtr handle{g_variant_lookup_value(results, "session_handle", nullptr)}) {
        // The lookup above accepts any type, so the check has to come before g_variant_get_string,
        // which takes only string-like values.
        if (g_variant_is_of_type(handle.get(), G_VARIANT_TYPE_STRING) ||
            g_variant_is_of_type(handle.get(), G_VARIANT_TYPE_OBJECT_PATH)) {
            read.session_handle = g_variant_get_string(handle.get(), nullptr);
        }
    }
    if (GVariantPtr list{g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"))}) {
        read.shortcuts = read_shortcuts(list.get());
    }
    return read;
}

// The result is a floating reference: the g_variant_new or builder call it is passed to takes it
// over, so callers do not unref it. The values passed in are taken over the same way.
GVariant* vardict(std::initializer_list<std::pair<const char*, GVariant*>> entries) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    for (const auto& [key, value] : entries) g_variant_builder_add(&builder, "{sv}", key, value);
    return g_variant_builder_end(&builder);
}

}  // namespace

struct PortalShortcut::Impl {
    portal::ShortcutBinding binding;
    PortalShortcutHandlers handlers;
    GObjectPtr<GDBusConnection> bus;
    GObjectPtr<GCancellable> cancellable = adopt(g_cancellable_new());
    // Empty until start() has a bus; the callbacks dereference it unchecked.
    std::optional<portal::ShortcutClient> client;
    std::vector<guint> subscriptions;

    // A method call in flight: the reply goes to the client with the
    // request path the call's Response was expected at.
    struct PendingCall {
        // Not owning, and possibly dangling once the call is cancelled, so replied() checks for
        // that before using it.
        Impl* self;
        std::string request;
    };

    using SignalHandler = void (Impl::*)(const gchar* path, GVariant* parameters);
    // One row of the dispatch table: start() subscribes by it and signal() finds the handler by
    // it. A null signature means the parameters are not checked, so that handler must not unpack
    // them.
    struct Subscription {
        std::string_view interface;
        const char* member;
        const char* signature;
        SignalHandler handler;
    };
    static const Subscription kSubscriptions[4];

    // Calls in flight still get their callback later, with a cancelled error that tells replied()
    // to leave this object alone. Without a bus there are no subscriptions, so the null bus is
    // never used.
    ~Impl() {
        g_cancellable_cancel(cancellable.get());
        for (guint id : subscriptions) g_dbus_connection_signal_unsubscribe(bus.get(), id);
    }

    void start() {
        GError* raw_error = nullptr;
        bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable.get(), &raw_error));
        GErrorPtr error(raw_error);
        if (!bus) {
            warn(portal::warning_text(std::string("there is no D-Bus session bus (") + error->message + ")",
                                      binding.shown_as));
            return;
        }
        // Must precede the subscriptions and the first call, whose callbacks use the client.
        client.emplace(g_dbus_connection_get_unique_name(bus.get()), binding, "ixel");
        // Subscribing before the first call means a Response that follows quickly is not missed.
        // The object path is left open (the second nullptr), so signals from every path arrive and
        // the client is given the path to judge by.
        for (const Subscription& subscription : kSubscriptions) {
            subscriptions.push_back(g_dbus_connection_signal_subscribe(
                bus.get(), str(portal::kBusName).c_str(), str(subscription.interface).c_str(), subscription.member,
                nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Impl::signal, this, nullptr));
        }
        make(client->start());
    }

    // Makes the call the client asks for next: one overload of send() for
    // each kind of call, so a new kind does not compile until it is sent.
    void make(const portal::NextCall& next) {
        std::visit([this](const auto& call) { send(call); }, next);
    }

    void send(std::monostate) {}  // nothing to call: the client waits for a reply or a signal

    void send(const portal::RegisterCall& registration) {
        // The empty request marks this call as Register for replied().
        call(portal::kRegistryInterface, "Register",
             g_variant_new("(s@a{sv})", registration.app_id.c_str(), vardict({})), nullptr, {});
    }

    void send(const portal::CreateSessionCall& create) {
        call(portal::kShortcutsInterface, "CreateSession",
             g_variant_new("(@a{sv})",
                           vardict({{"handle_token", g_variant_new_string(create.handle_token.c_str())},
                                    {"session_handle_token",
                                     g_variant_new_string(create.session_handle_token.c_str())}})),
             G_VARIANT_TYPE("(o)"), create.request);
    }

    void send(const portal::BindShortcutsCall& bind) {
        GVariantBuilder shortcuts;
        g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
        g_variant_builder_add(
            &shortcuts, "(s@a{sv})", binding.id.c_str(),
            vardict({{"description", g_variant_new_string(binding.description.c_str())},
                     {"preferred_trigger", g_variant_new_string(binding.preferred_trigger.c_str())}}));
        // "a(sa{sv})" takes the builder's address and ends it, so the builder must not be used
        // afterwards.
        call(portal::kShortcutsInterface, "BindShortcuts",
             g_variant_new("(oa(sa{sv})s@a{sv})", bind.session_handle.c_str(), &shortcuts, "",
                           vardict({{"handle_token", g_variant_new_string(bind.handle_token.c_str())}})),
             G_VARIANT_TYPE("(o)"), bind.request);
    }

    // Calls a method of the portal. The calls with a request (`request` not
    // empty) answer with its handle; Register answers with nothing.
    void call(std::string_view interface, const char* method, GVariant* parameters, const GVariantType* reply,
              std::string request) {
        // The temporary strings live until this statement ends. A timeout of -1 means GDBus's
        // default, and replied() takes ownership of the PendingCall.
        g_dbus_connection_call(bus.get(), str(portal::kBusName).c_str(), str(portal::kObjectPath).c_str(),
                               str(interface).c_str(), method, parameters, reply, G_DBUS_CALL_FLAGS_NONE, -1,
                               cancellable.get(), &Impl::replied,
                               std::make_unique<PendingCall>(PendingCall{this, std::move(request)}).release());
    }

    static void replied(GObject* source, GAsyncResult* result, gpointer data) {
        // Owned from the first line, so that each return frees it, the cancelled one included.
        std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(data));
        GError* raw_error = nullptr;
        GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
        GErrorPtr error(raw_error);
        // Cancelled only when the object is gone: touch nothing.
        if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        Impl& self = *pending->self;
        if (pending->request.empty()) {
            self.make(self.client->registered());  // whatever Register answered
        } else if (error) {
            // The name has to be read before the strip, which removes it from the message. An
            // error raised locally has no remote name and is passed on as "".
            GCharPtr name(g_dbus_error_get_remote_error(error.get()));
            g_dbus_error_strip_remote_error(error.get());
            self.client->call_failed(pending->request, name ? name.get() : "", error->message);
        } else {
            const gchar* handle = nullptr;
            // The handle is borrowed from reply; GDBus has already checked the "(o)" type given
            // with the call.
            g_variant_get(reply.get(), "(&o)", &handle);
            self.client->request_handle(pending->request, handle);
        }
        self.report();
    }

    static void signal(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface, const gchar* member,
                       GVariant* parameters, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        for (const Subscription& subscription : kSubscriptions) {
            // Two rows share an interface, so the member must match too.
            if (subscription.interface != interface || std::string_view(subscription.member) != member) continue;
            if (subscription.signature && !g_variant_is_of_type(parameters, G_VARIANT_TYPE(subscription.signature))) {
                return;
            }
            (self->*subscription.handler)(path, parameters);
            self->report();
            return;
        }
    }

    void on_response(const gchar* path, GVariant* parameters) {
        guint32 code = 0;
        GVariant* raw_results = nullptr;
        g_variant_get(parameters, "(u@a{sv})", &code, &raw_results);
        GVariantPtr results(raw_results);
        // The bound handler runs only when this response moves the client into the bound stage; a
        // response that finds it already bound does not announce it again.
        const auto before = client->stage();
        make(client->response(path, code, read_results(results.get())));
        if (before != client->stage() && client->stage() == portal::ShortcutClient::Stage::bound && handlers.bound) {
            call_guarded("the portal shortcut's bound handler", handlers.bound, client->trigger_description());
        }
    }

    void on_activated(const gchar*, GVariant* parameters) {
        const gchar* session = nullptr;
        const gchar* id = nullptr;
        // The last two values are skipped; session and id are borrowed from parameters.
        g_variant_get(parameters, "(&o&sta{sv})", &session, &id, nullptr, nullptr);
        if (client->activated(session, id) && handlers.pressed) {
            call_guarded("the portal shortcut's press handler", handlers.pressed);
        }
    }

    void on_shortcuts_changed(const gchar*, GVariant* parameters) {
        const gchar* session = nullptr;
        GVariant* raw_list = nullptr;
        g_variant_get(parameters, "(&o@a(sa{sv}))", &session, &raw_list);
        GVariantPtr list(raw_list);
        // The client decides whether the change matters here: no trigger means no call, while an
        // empty one is still reported.
        if (auto trigger = client->shortcuts_changed(session, read_shortcuts(list.get())); trigger && handlers.bound) {
            call_guarded("the portal shortcut's bound handler", handlers.bound, *trigger);
        }
    }

    void on_closed(const gchar* path, GVariant*) { client->closed(path); }

    // Runs after each handled reply or signal, so a warning raised in that step is printed right
    // away.
    void report() {
        if (auto warning = client->take_warning()) warn(*warning);
    }

};

// The portal's signals and what each does.
const PortalShortcut::Impl::Subscription PortalShortcut::Impl::kSubscriptions[4] = {
    {portal::kRequestInterface, "Response", "(ua{sv})", &Impl::on_response},
    {portal::kShortcutsInterface, "Activated", "(osta{sv})", &Impl::on_activated},
    {portal::kShortcutsInterface, "ShortcutsChanged", "(oa(sa{sv}))", &Impl::on_shortcuts_changed},
    {portal::kSessionInterface, "Closed", nullptr, &Impl::on_closed},
};

PortalShortcut::PortalShortcut(portal::ShortcutBinding shortcut, PortalShortcutHandlers handlers)
    : impl_(std::make_unique<Impl>()) {
    // Both are set before start(), which reads the binding. Impl lives on the heap, so the pointer
    // given to GDBus stays valid until the destructor.
    impl_->binding = std::move(shortcut);
    impl_->handlers = std::move(handlers);
    impl_->start();
}

// Defined here because unique_ptr needs the complete Impl to delete it.
PortalShortcut::~PortalShortcut() = default;

}  // namespace ixel::gtk
