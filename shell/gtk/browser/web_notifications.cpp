/*
 * Links each notification of a page to one on the desktop, in both directions. After the rule has
 * granted it, a click on the desktop's is passed to the page, and a close by the page closes the
 * desktop's by its ticket. The two sides are tied by a held reference and a shared cell with the
 * id of the "closed" handler, which are released when the desktop's notification is gone.
 */
#include "browser/web_notifications.hpp"

#include <memory>
#include <string>

#include "browser/page_asker.hpp"
#include "glib/gobject_ptr.hpp"

namespace ixel::gtk {
namespace {

gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification, gpointer data) {
    auto& notifications = *static_cast<WebNotifications*>(data);
    if (answer(*notifications.policy, asker_of(view), PageRequest::notifications) != BrowserAnswer::grant) {
        webkit_notification_close(notification);
        // TRUE also on a refusal: it tells the engine that the signal was handled, so its default
        // handler does not show the notification.
        return TRUE;
    }
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    // The engine's notification stays alive until the desktop's is gone.
    auto held = std::shared_ptr<WebKitNotification>(WEBKIT_NOTIFICATION(g_object_ref(notification)), g_object_unref);
    // Shared because the `gone` handler is built before the signal it must disconnect is
    // connected; 0 means not connected.
    const auto closed_by_page = std::make_shared<gulong>(0);
    const unsigned ticket = notifications.desktop->show(
        title ? title : "", body ? body : "",
        DesktopNotifications::Handlers{
            .activated =
                [held, &notifications] {
                    webkit_notification_clicked(held.get());
                    if (notifications.activated) notifications.activated();
                },
            .gone =
                [held, closed_by_page] {
                    // Without this, a later close by the page would use a ticket whose
                    // notification is gone.
                    if (*closed_by_page) g_signal_handler_disconnect(held.get(), *closed_by_page);
                    *closed_by_page = 0;
                },
        });
    // The page's notification.close() takes the desktop's down too.
    struct Closer {
        DesktopNotifications* desktop;
        unsigned ticket;
    };
    *closed_by_page = g_signal_connect_data(
        notification, "closed",
        G_CALLBACK(+[](WebKitNotification*, gpointer data) {
            const auto* closer = static_cast<Closer*>(data);
            closer->desktop->close(closer->ticket);
        }),
        new Closer{notifications.desktop, ticket},
        [](gpointer data, GClosure*) { delete static_cast<Closer*>(data); }, G_CONNECT_DEFAULT);
    return TRUE;
}

}  // namespace

void show_web_notifications(WebKitWebView* view, WebNotifications& notifications) {
    g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), &notifications);
}

}  // namespace ixel::gtk
