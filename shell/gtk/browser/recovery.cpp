/*
 * Keeps trying the page of a web view that failed to load. The engine's GError is mapped to a
 * LoadFailure; if the rule retries that kind, the view gets a notice page and a timer is set for
 * the next try. The notice and a real page both report their commit through "load-changed", and a
 * flag set before the notice is loaded tells them apart: only a real page resets the attempt count
 * and drops the address. The state lives in a Recovery object that is deleted with its view.
 */
#include "browser/recovery.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "browser/navigation_facts.hpp"
#include "glib/gobject_ptr.hpp"
#include "ixel/load_retry.hpp"
#include "ixel/warning.hpp"

namespace ixel::gtk {
namespace {

struct ErrorKind {
    // A function and not a value, because GLib hands out quark numbers at run time; the domain is
    // asked for at each comparison.
    GQuark (*domain)();
    int code;
    LoadFailure failure;
};

// How the engine and the network library report the failures the rule names.
const std::array kErrorKinds{
    ErrorKind{g_io_error_quark, G_IO_ERROR_CONNECTION_REFUSED, LoadFailure::connection_refused},
    ErrorKind{g_io_error_quark, G_IO_ERROR_HOST_UNREACHABLE, LoadFailure::unreachable},
    ErrorKind{g_io_error_quark, G_IO_ERROR_NETWORK_UNREACHABLE, LoadFailure::unreachable},
    ErrorKind{g_io_error_quark, G_IO_ERROR_CONNECTION_CLOSED, LoadFailure::unreachable},
    ErrorKind{g_io_error_quark, G_IO_ERROR_BROKEN_PIPE, LoadFailure::unreachable},
    ErrorKind{g_io_error_quark, G_IO_ERROR_TIMED_OUT, LoadFailure::timed_out},
    ErrorKind{g_io_error_quark, G_IO_ERROR_CANCELLED, LoadFailure::cancelled},
    ErrorKind{g_resolver_error_quark, G_RESOLVER_ERROR_NOT_FOUND, LoadFailure::name_not_resolved},
    ErrorKind{g_resolver_error_quark, G_RESOLVER_ERROR_TEMPORARY_FAILURE, LoadFailure::name_not_resolved},
    ErrorKind{g_tls_error_quark, G_TLS_ERROR_BAD_CERTIFICATE, LoadFailure::certificate},
    ErrorKind{webkit_network_error_quark, WEBKIT_NETWORK_ERROR_CANCELLED, LoadFailure::cancelled},
    ErrorKind{webkit_network_error_quark, WEBKIT_NETWORK_ERROR_TRANSPORT, LoadFailure::unreachable},
};

// Domain and code must both match, since codes are numbered per domain and the same number means
// something else in another. A null error, or a pair that the table does not hold, gives `other`.
LoadFailure failure_of(const GError* error) {
    if (!error) return LoadFailure::other;
    for (const auto& kind : kErrorKinds) {
        if (error->domain == kind.domain() && error->code == kind.code) return kind.failure;
    }
    return LoadFailure::other;
}

// Works in one pass over the input, so the ampersands it writes itself are not escaped again:
// `A&B` becomes `A&amp;B`.
std::string escape_html(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string notice_html(std::string_view product_name) {
    const std::string name = escape_html(product_name);
    return "<!doctype html><html><head><meta charset='utf-8'><title>" + name +
           "</title><style>body{font:15px sans-serif;color:#333;background:#f6f6f3;display:flex;"
           "align-items:center;justify-content:center;height:90vh;margin:0;text-align:center}"
           "p{max-width:22em}</style></head><body><p>" +
           name + " cannot reach the assistant right now.<br>It will connect by itself as soon as it can.</p>"
           "</body></html>";
}

// The recovery state of one view, owned by the view.
class Recovery {
public:
    Recovery(WebKitWebView* view, std::string product_name)
        : view_(view), product_name_(std::move(product_name)), monitor_(g_network_monitor_get_default()) {
        g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
        // The monitor outlives the view, so the id of this handler is kept for the destructor to
        // disconnect; the two handlers above end with the view.
        if (monitor_) monitor_handler_ = g_signal_connect(monitor_, "network-changed", G_CALLBACK(on_network_changed), this);
    }
    ~Recovery() {
        // A pending timer holds a raw pointer to this object and must not fire after it is gone.
        cancel_timer();
        if (monitor_ && monitor_handler_) g_signal_handler_disconnect(monitor_, monitor_handler_);
    }
    Recovery(const Recovery&) = delete;
    Recovery& operator=(const Recovery&) = delete;

private:
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, gpointer data) {
        return static_cast<Recovery*>(data)->failed(uri ? uri : "", failure_of(error), error);
    }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<Recovery*>(data);
        if (event != WEBKIT_LOAD_COMMITTED) return;
        // This commit is the notice that failed() loaded. The attempt count, the address and the
        // timer must survive it, or the retry would be cancelled by its own notice.
        if (self->showing_notice_) {
            self->showing_notice_ = false;
            return;
        }
        // A page of the server's own arrived: the next failure starts the schedule afresh.
        self->attempt_ = 0;
        self->retry_uri_.reset();
        self->cancel_timer();
    }

    static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
        auto* self = static_cast<Recovery*>(data);
        // A set timer means that a retry is still waiting. Once it has fired, the retry's load may
        // be under way, and a second load would interrupt it.
        if (available && self->retry_uri_ && self->timer_) self->retry();
    }

    gboolean failed(std::string uri, LoadFailure failure, const GError* error) {
        if (!is_retried(failure)) return FALSE;
        // The count is raised in schedule() below, so only the first failure in a row is logged;
        // the next warning can come after a real page has been committed.
        if (attempt_ == 0) {
            warn("cannot load " + uri + " (" + (error ? error->message : "unknown error") + "); trying again");
        }
        retry_uri_ = uri;
        showing_notice_ = true;
        const std::string html = notice_html(product_name_);
        mark_program_load(view_);
        // The failed address is passed as the content address, so the view goes on reporting that
        // address while it shows the notice.
        webkit_web_view_load_alternate_html(view_, html.c_str(), uri.c_str(), nullptr);
        schedule();
        return TRUE;
    }

    void schedule() {
        cancel_timer();
        // The post-increment makes the first failure wait retry_delay(0), the second
        // retry_delay(1), and so on. g_timeout_add takes the count as milliseconds.
        const auto delay = retry_delay(attempt_++);
        timer_ = g_timeout_add(static_cast<guint>(delay.count()),
                               +[](gpointer data) -> gboolean {
                                   auto* self = static_cast<Recovery*>(data);
                                   // Cleared before retry(), whose cancel_timer() would otherwise
                                   // remove the source that is running now; the return value ends
                                   // that source.
                                   self->timer_ = 0;
                                   self->retry();
                                   return G_SOURCE_REMOVE;
                               },
                               this);
    }

    void retry() {
        cancel_timer();
        if (retry_uri_) load_by_program(view_, retry_uri_->c_str());
    }

    void cancel_timer() {
        if (timer_) g_source_remove(timer_);
        timer_ = 0;
    }

    WebKitWebView* view_;
    std::string product_name_;
    GNetworkMonitor* monitor_;  // the process-wide default, not owned
    gulong monitor_handler_ = 0;
    guint timer_ = 0;
    unsigned attempt_ = 0;
    bool showing_notice_ = false;
    std::optional<std::string> retry_uri_;
};

}  // namespace

void recover_failed_loads(WebKitWebView* view, std::string product_name) {
    auto recovery = std::make_unique<Recovery>(view, std::move(product_name));
    // Call this once per view: setting the same key again deletes the earlier Recovery while its
    // handlers are still connected to the view.
    g_object_set_data_full(G_OBJECT(view), "ixel-recovery", recovery.release(),
                           [](gpointer data) { delete static_cast<Recovery*>(data); });
}

}  // namespace ixel::gtk
