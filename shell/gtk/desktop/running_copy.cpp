// Asks the session bus whether the program already runs and, if so, makes
// the launch's request of the running copy: org.freedesktop.Application's
// Activate (bring the panel up) or ActivateAction "quit" (the tray's quit, one
// of the launcher's actions) on the owner of the application id, the calls
// that GApplication answers. A quit then waits until the copy has left the
// bus. Every call is bounded by the timeout handed in, so a frozen copy costs
// a launch that much and no more (the bus's own default would be 25 s).
// The session bus lets only the user's own processes connect, so any caller
// counts as the same user.
#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <string>
#include <thread>

#include "desktop/application.hpp"
#include "glib/gobject_ptr.hpp"
#include "ixel/desktop.hpp"

namespace ixel::gtk {
namespace {

int bounded(std::chrono::milliseconds timeout) {
    return static_cast<int>(std::min<std::chrono::milliseconds::rep>(timeout.count(), INT_MAX));
}

// The unique bus name holding `app_id`; empty when nobody holds it.
Result<std::string> name_owner(GDBusConnection* bus, const std::string& app_id, std::chrono::milliseconds timeout) {
    GError* raw = nullptr;
    GVariantPtr reply(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetNameOwner",
                                                  g_variant_new("(s)", app_id.c_str()), G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, bounded(timeout), nullptr, &raw));
    GErrorPtr error(raw);
    if (reply) {
        const gchar* owner = nullptr;
        g_variant_get(reply.get(), "(&s)", &owner);
        return std::string(owner);
    }
    if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) return std::string();
    return fail(error ? error->message : "no answer");
}

// The launch's startup notification, handed on so the desktop can end it and
// let the running copy take the focus.
GVariant* platform_data() {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    if (const char* id = g_getenv("DESKTOP_STARTUP_ID"); id && *id) {
        g_variant_builder_add(&builder, "{sv}", "desktop-startup-id", g_variant_new_string(id));
    }
    if (const char* token = g_getenv("XDG_ACTIVATION_TOKEN"); token && *token) {
        g_variant_builder_add(&builder, "{sv}", "activation-token", g_variant_new_string(token));
    }
    return g_variant_builder_end(&builder);
}

// Each request's call on org.freedesktop.Application.
struct RequestCall {
    CopyRequest request;
    const char* method;
    GVariant* (*arguments)();
};

constexpr std::array<RequestCall, 2> kRequestCalls{{
    {CopyRequest::show_panel, "Activate", [] { return g_variant_new("(@a{sv})", platform_data()); }},
    {CopyRequest::quit, "ActivateAction",
     [] { return g_variant_new("(s@av@a{sv})", "quit", g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0),
                               platform_data()); }},
}};

const RequestCall& request_call(CopyRequest request) {
    return *std::find_if(kRequestCalls.begin(), kRequestCalls.end(),
                         [request](const RequestCall& call) { return call.request == request; });
}

// Waits until `owner` no longer holds the application id, bounded by `deadline`.
bool left_the_bus(GDBusConnection* bus, const std::string& app_id, const std::string& owner,
                  std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    for (;;) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0) return false;
        auto now_owner = name_owner(bus, app_id, left);
        if (now_owner && *now_owner != owner) return true;
        std::this_thread::sleep_for(milliseconds(50));
    }
}

RunningCopyAnswer ask_on_session_bus(std::string_view app_id, CopyRequest request,
                                     std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) return {RunningCopy::no_bus, {}};
    const std::string id(app_id);
    auto owner = name_owner(bus.get(), id, timeout);
    if (!owner) return {RunningCopy::no_bus, owner.error().message};
    if (owner->empty()) return {RunningCopy::none, {}};

    // The owner's unique name, so that nothing is started on the way and a
    // copy that has just ended is not mistaken for a silent one.
    GError* raw = nullptr;
    const RequestCall& call = request_call(request);
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), owner->c_str(), application_object_path(id).c_str(), "org.freedesktop.Application", call.method,
        call.arguments(), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, bounded(timeout), nullptr, &raw));
    GErrorPtr error(raw);
    if (reply && request == CopyRequest::quit && !left_the_bus(bus.get(), id, *owner, deadline)) {
        return {RunningCopy::silent, {}};
    }
    if (reply) return {RunningCopy::answered, {}};
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return {RunningCopy::silent, {}};
    if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
        return {RunningCopy::none, {}};
    }
    GCharPtr remote(error ? g_dbus_error_get_remote_error(error.get()) : nullptr);
    if (error) g_dbus_error_strip_remote_error(error.get());
    std::string detail = error ? error->message : "no answer";
    if (remote) detail += std::string(" (") + remote.get() + ")";
    return {RunningCopy::refused, detail};
}

}  // namespace
}  // namespace ixel::gtk

namespace ixel {

RunningCopyAnswer ask_running_copy(std::string_view app_id, CopyRequest request, std::chrono::milliseconds timeout) {
    return gtk::ask_on_session_bus(app_id, request, timeout);
}

}  // namespace ixel
