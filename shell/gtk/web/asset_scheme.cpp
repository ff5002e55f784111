// Serving the embedded asset table at the program's own origin.
#include "web/asset_scheme.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "glib/gobject_ptr.hpp"
#include "ixel/access.hpp"
#include "web/asset_stream.hpp"

namespace ixel::gtk {
namespace {

struct SchemeState {
    AssetTable table;
    CreationOrigin creation_origin;
    AssetStreams streams;  // the long files being read, by view
    guint stalled_check = 0;  // the timer that drops stalled ones while any runs

    ~SchemeState() {
        if (stalled_check != 0) g_source_remove(stalled_check);
    }
};

// Looks for stalled long files every few seconds while any is read.
void watch_stalled(SchemeState& state) {
    if (state.stalled_check != 0) return;
    const auto seconds = static_cast<guint>(kStalledStreamCheck.count());
    state.stalled_check = g_timeout_add_seconds(
        seconds,
        [](gpointer data) -> gboolean {
            auto* s = static_cast<SchemeState*>(data);
            s->streams.drop_stalled(StreamClock::now());
            if (s->streams.running() > 0) return G_SOURCE_CONTINUE;
            s->stalled_check = 0;
            return G_SOURCE_REMOVE;
        },
        &state);
}

void finish_not_found(WebKitURISchemeRequest* request) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found"));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

// The script world of the round trips, apart from the page's own scripts.
constexpr const char* kRoundTripWorld = "ixel-pace";

// A round trip to the requesting view's page process: an empty script run
// in a world of its own, whose answer comes after every message sent to
// that process before it.
PageRoundTrip round_trip_to(WebKitWebView* view) {
    const std::shared_ptr<WebKitWebView> held(WEBKIT_WEB_VIEW(g_object_ref(view)), g_object_unref);
    return [held](std::function<void()> back) {
        auto pending = std::make_unique<std::function<void()>>(std::move(back));
        webkit_web_view_evaluate_javascript(
            held.get(), "0", -1, kRoundTripWorld, nullptr, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                const std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
                GError* error = nullptr;
                if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error)) {
                    g_object_unref(value);
                }
                const GErrorPtr owned(error);
                (*done)();
            },
            pending.release());
    };
}

// Finishes the request with `body` of `size` bytes.
void finish_with(WebKitURISchemeRequest* request, GInputStream* body, gint64 size, guint status,
                 const std::string& content_type, const std::optional<std::string>& allow_origin) {
    g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(body, size);
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());

    // The engine keeps the content type above to itself; fetch() sees only
    // the header map.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
    soup_message_headers_set_content_length(headers, static_cast<goffset>(size));
    if (allow_origin) soup_message_headers_replace(headers, "Access-Control-Allow-Origin", allow_origin->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership

    webkit_uri_scheme_request_finish_with_response(request, response);
}

// A refused long file: 503 with the reason as its text, readable by the page.
void finish_refused(WebKitURISchemeRequest* request, const std::string& reason,
                    const std::optional<std::string>& allow_origin) {
    const GObjectPtr<GInputStream> body(
        g_memory_input_stream_new_from_data(g_memdup2(reason.data(), reason.size()), static_cast<gssize>(reason.size()), g_free));
    finish_with(request, body.get(), static_cast<gint64>(reason.size()), SOUP_STATUS_SERVICE_UNAVAILABLE,
                "text/plain; charset=utf-8", allow_origin);
}

// Answers at once with a stream that expands the entry as the engine reads
// it: no worker thread, and never more than one piece of the file in memory.
// A long file counts against the view's long files (AssetStreams).
void respond(SchemeState& state, WebKitURISchemeRequest* request, const AssetEntry& entry,
             const std::optional<std::string>& allow_origin) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    auto served = state.streams.open(static_cast<ViewRef>(view), entry, StreamClock::now());
    if (!served) {
        finish_refused(request, served.error().message, allow_origin);
        return;
    }
    if ((*served)->long_file()) watch_stalled(state);
    const GObjectPtr<GInputStream> stream =
        asset_stream_new(entry, view ? round_trip_to(view) : PageRoundTrip{}, std::move(*served));
    finish_with(request, stream.get(), static_cast<gint64>(entry.size), SOUP_STATUS_OK,
                std::string(content_type_for(entry.path)), allow_origin);
}

bool method_served(WebKitURISchemeRequest* request) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    // Navigations may come without a method; they are reads.
    return method == nullptr || std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0;
}

void on_request(WebKitURISchemeRequest* request, gpointer user_data) {
    auto* state = static_cast<SchemeState*>(user_data);

    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (uri == nullptr || path == nullptr || !is_local_page_url(uri) ||
        !method_served(request)) {
        finish_not_found(request);
        return;
    }
    const auto entry = find_asset(state->table, path);
    if (!entry) {
        finish_not_found(request);
        return;
    }

    std::optional<std::string> allow_origin;
    if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request); view && state->creation_origin) {
        allow_origin = state->creation_origin(view);
    }
    respond(*state, request, *entry, allow_origin);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, AssetTable table, CreationOrigin creation_origin) {
    // Secure, so pages served here are secure contexts and a https page may
    // read from here without a mixed-content block; CORS-enabled, so remote
    // pages read under Access-Control-Allow-Origin. Not "local": the engine
    // refuses every load of a local scheme from a remote page ("Not allowed
    // to load local resource"), which would shut the dashboard out of the
    // model archive.
    const std::string scheme(kLocalScheme);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    // The context owns the state and frees it when it goes.
    auto state = std::make_unique<SchemeState>();
    state->table = table;
    state->creation_origin = std::move(creation_origin);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, state.release(),
                                           [](gpointer data) { delete static_cast<SchemeState*>(data); });
}

}  // namespace ixel::gtk
