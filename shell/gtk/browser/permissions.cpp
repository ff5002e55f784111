/*
 * Answers a view's permission requests and state queries on the spot from one policy. A request is
 * first sorted into a kind, by its devices for user media and by its type for the rest; the policy
 * then judges that kind together with the page asking. Queries are judged by the permission's name
 * and the origin as well as the page. Separately, the context is told at its start which origins
 * may notify.
 */
#include "browser/permissions.hpp"

#include <array>
#include <string>

#include "browser/page_asker.hpp"
#include "glib/gobject_ptr.hpp"

namespace ixel::gtk {
namespace {

// Holds the type function rather than its result, because a GType is only known at run time and
// the table is built by the compiler.
struct RequestType {
    GType (*type)();
    PageRequest request;
};

// The engine's request types other than user media, which is told apart by
// the devices it asks for.
constexpr std::array kRequestTypes{
    RequestType{webkit_notification_permission_request_get_type, PageRequest::notifications},
    RequestType{webkit_device_info_permission_request_get_type, PageRequest::device_labels},
    RequestType{webkit_geolocation_permission_request_get_type, PageRequest::geolocation},
    RequestType{webkit_pointer_lock_permission_request_get_type, PageRequest::pointer_lock},
    RequestType{webkit_clipboard_permission_request_get_type, PageRequest::clipboard_read},
    RequestType{webkit_media_key_system_permission_request_get_type, PageRequest::media_key_system},
    RequestType{webkit_website_data_access_permission_request_get_type, PageRequest::storage_access},
    RequestType{webkit_install_missing_media_plugins_permission_request_get_type, PageRequest::media_plugins},
};

PageRequest user_media_request(WebKitUserMediaPermissionRequest* request) {
    // The order settles mixed requests: one for both camera and microphone answers yes to the
    // video test first and is judged as camera.
    if (webkit_user_media_permission_is_for_display_device(request)) return PageRequest::screen_capture;
    if (webkit_user_media_permission_is_for_video_device(request)) return PageRequest::camera;
    if (webkit_user_media_permission_is_for_audio_device(request)) return PageRequest::microphone;
    return PageRequest::other;
}

PageRequest request_of(WebKitPermissionRequest* request) {
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        return user_media_request(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request));
    }
    for (const auto& entry : kRequestTypes) {
        if (G_TYPE_CHECK_INSTANCE_TYPE(request, entry.type())) return entry.request;
    }
    // A type not in the table still goes to the policy, as other, so it gets an answer too.
    return PageRequest::other;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
    const auto& policy = *static_cast<const BrowserPolicy*>(data);
    if (answer(policy, asker_of(view), request_of(request)) == BrowserAnswer::grant) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
    // TRUE ends the signal here, so no later handler or default answers the request a second time.
    return TRUE;
}

gboolean on_query_permission_state(WebKitWebView* view, WebKitPermissionStateQuery* query, gpointer data) {
    const auto& policy = *static_cast<const BrowserPolicy*>(data);
    const char* name = webkit_permission_state_query_get_name(query);
    WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
    const GCharPtr origin_text(origin ? webkit_security_origin_to_string(origin) : nullptr);
    const BrowserAnswer given =
        answer_query(policy, asker_of(view), name ? name : "", origin_text ? origin_text.get() : "");
    // Any answer but grant reads as denied; this handler never reports "prompt".
    webkit_permission_state_query_finish(
        query, given == BrowserAnswer::grant ? WEBKIT_PERMISSION_STATE_GRANTED : WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
}

}  // namespace

void answer_permissions(WebKitWebView* view, const BrowserPolicy& policy) {
    auto* data = const_cast<BrowserPolicy*>(&policy);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), data);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state), data);
}

void permit_notifications_at_start(WebKitWebContext* context, const BrowserPolicy& policy) {
    // The plus turns the lambda, which captures nothing, into the plain function pointer that the
    // callback cast needs; the policy travels as signal data.
    g_signal_connect(context, "initialize-notification-permissions",
                     G_CALLBACK(+[](WebKitWebContext* context, gpointer data) {
                         GList* allowed = nullptr;
                         for (const auto& origin : notification_origins(*static_cast<const BrowserPolicy*>(data))) {
                             allowed = g_list_prepend(allowed, webkit_security_origin_new_for_uri(origin.c_str()));
                         }
                         webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
                         // The list and its origins are still held here after the call, so both
                         // are freed, each origin through its unref.
                         g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
                     }),
                     const_cast<BrowserPolicy*>(&policy));
}

}  // namespace ixel::gtk
