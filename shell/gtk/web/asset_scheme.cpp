// Serving the embedded asset table at the program's own origin.
#include "web/asset_scheme.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "glib/gobject_ptr.hpp"
#include "ixel/access.hpp"

namespace ixel::gtk {
namespace {

struct SchemeState {
    AssetTable table;
    CreationOrigin creation_origin;
};

// One request between the main thread and the worker that expands its entry.
struct ExpandJob {
    AssetEntry entry;
    std::optional<std::string> allow_origin;
};

using Bytes = std::vector<std::uint8_t>;

void delete_bytes(gpointer bytes) { delete static_cast<Bytes*>(bytes); }

void finish_not_found(WebKitURISchemeRequest* request) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found"));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void respond(WebKitURISchemeRequest* request, const ExpandJob& job, std::unique_ptr<Bytes> bytes) {
    const std::string content_type(content_type_for(job.entry.path));
    const gsize size = bytes->size();
    // The GBytes takes over the vector: no copy of the (up to 41 MB) body.
    Bytes* body = bytes.release();
    g_autoptr(GBytes) data = g_bytes_new_with_free_func(body->data(), body->size(), delete_bytes, body);
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(data);

    g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_status(response, SOUP_STATUS_OK, nullptr);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());

    // The engine keeps the content type above to itself; fetch() sees only
    // the header map.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
    soup_message_headers_set_content_length(headers, static_cast<goffset>(size));
    if (job.allow_origin) soup_message_headers_replace(headers, "Access-Control-Allow-Origin", job.allow_origin->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership

    webkit_uri_scheme_request_finish_with_response(request, response);
}

// Worker thread: nothing but the Brotli expansion happens here.
void expand_on_worker(GTask* task, gpointer, gpointer task_data, GCancellable*) {
    const auto* job = static_cast<const ExpandJob*>(task_data);
    std::unique_ptr<Bytes> result;
    try {
        if (auto bytes = expand_brotli(job->entry.brotli)) result = std::make_unique<Bytes>(std::move(*bytes));
    } catch (...) {
        // Nothing may unwind into GLib; the request then fails like any other.
    }
    if (!result) {
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "stored stream does not expand");
        return;
    }
    g_task_return_pointer(task, result.release(), delete_bytes);
}

// Main thread again, with the expanded bytes or an error.
void on_expanded(GObject* source, GAsyncResult* result, gpointer) {
    auto* request = WEBKIT_URI_SCHEME_REQUEST(source);
    GTask* task = G_TASK(result);
    const auto* job = static_cast<const ExpandJob*>(g_task_get_task_data(task));
    GError* raw_error = nullptr;
    std::unique_ptr<Bytes> bytes(static_cast<Bytes*>(g_task_propagate_pointer(task, &raw_error)));
    const GErrorPtr error(raw_error);
    if (!bytes) {
        finish_not_found(request);
        return;
    }
    respond(request, *job, std::move(bytes));
}

bool method_served(WebKitURISchemeRequest* request) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    // Navigations may come without a method; they are reads.
    return method == nullptr || std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0;
}

// A request for the local origin itself: any other host, or a port, is not served.
bool on_local_origin(std::string_view uri) {
    return uri.starts_with(kLocalOrigin) && uri.substr(kLocalOrigin.size()).starts_with('/');
}

void on_request(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto* state = static_cast<const SchemeState*>(user_data);

    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (uri == nullptr || path == nullptr || !on_local_origin(uri) ||
        !method_served(request)) {
        finish_not_found(request);
        return;
    }
    const auto entry = find_asset(state->table, path);
    if (!entry) {
        finish_not_found(request);
        return;
    }

    auto job = std::make_unique<ExpandJob>(ExpandJob{*entry, std::nullopt});
    if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request); view && state->creation_origin) {
        job->allow_origin = state->creation_origin(view);
    }

    // The task holds a reference to the request until on_expanded has run.
    const GObjectPtr<GTask> task(g_task_new(request, nullptr, on_expanded, nullptr));
    g_task_set_task_data(task.get(), job.release(), [](gpointer data) { delete static_cast<ExpandJob*>(data); });
    g_task_run_in_thread(task.get(), expand_on_worker);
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
    auto state = std::make_unique<SchemeState>(SchemeState{table, std::move(creation_origin)});
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, state.release(),
                                           [](gpointer data) { delete static_cast<SchemeState*>(data); });
}

}  // namespace ixel::gtk
