/*
 * Decides for each download a web context starts whether it may run, where it is saved and what
 * the user is told. The start signal puts the request to the policy; a refused download is
 * cancelled there, a granted one gets handlers for its destination, end and failure. Those
 * handlers share one mark on the download object, meaning that its outcome needs no further
 * notice. It must be set before a cancellation, because the failure and finish handlers read it to
 * stay quiet.
 */
#include "browser/downloads.hpp"

#include <cerrno>
#include <string>

#include "browser/navigation_facts.hpp"
#include "desktop/xdg_environment.hpp"
#include "glib/gobject_ptr.hpp"
#include "ixel/download_name.hpp"
#include "ixel/paths.hpp"
#include "ixel/warning.hpp"

namespace ixel::gtk {
namespace {

// The download folder of the user's folder settings; where none is set,
// ~/Downloads, as browsers do, rather than the home folder itself.
std::string download_folder() {
    const paths::XdgEnvironment env = xdg_environment();
    if (auto configured = paths::user_dir_entry(env.user_dirs, "DOWNLOAD", env.home)) return *configured;
    const GCharPtr fallback(g_build_filename(env.home.c_str(), "Downloads", nullptr));
    return fallback.get();
}

std::string path_in(const std::string& folder, const std::string& name) {
    const GCharPtr path(g_build_filename(folder.c_str(), name.c_str(), nullptr));
    return path.get();
}

// The mark is a non-null pointer stored on the download itself, so it needs no freeing and goes
// away with the object.
void mark_failed(WebKitDownload* download) { g_object_set_data(G_OBJECT(download), "ixel-failed", GINT_TO_POINTER(1)); }

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer data) {
    const std::string folder = download_folder();
    // Succeeds as well when the folder is already there; 0700 applies only to folders it creates,
    // which are then the user's alone.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        // Said here with its reason; the cancellation that follows is quiet.
        const int error = errno;
        mark_failed(download);
        static_cast<DesktopNotifications*>(data)->show(
            "Download failed", "cannot make the download folder " + folder + ": " + g_strerror(error), {});
        webkit_download_cancel(download);
        return TRUE;
    }
    // A plain name (never hidden, special or a path) that nothing in the
    // folder holds, not even a link that leads nowhere.
    const std::string name = unused_file_name(suggested ? suggested : "", [&folder](const std::string& candidate) {
        const std::string path = path_in(folder, candidate);
        // The existence test follows links, so for a link whose target is missing it is false and
        // only the second test finds the name taken.
        return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) || g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK);
    });
    // The name was free when tested; should a file appear under it before the engine writes, the
    // download fails instead of replacing it.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, path_in(folder, name).c_str());
    return TRUE;
}

std::string file_name_of(WebKitDownload* download) {
    const char* destination = webkit_download_get_destination(download);
    if (!destination) return "the file";
    const GCharPtr base(g_path_get_basename(destination));
    return base.get();
}

void on_finished(WebKitDownload* download, gpointer data) {
    auto* notifications = static_cast<DesktopNotifications*>(data);
    // A failed download was reported already; "finished" follows "failed".
    if (g_object_get_data(G_OBJECT(download), "ixel-failed")) return;
    notifications->show("Download finished", file_name_of(download) + " is in your download folder.", {});
}

void on_failed(WebKitDownload* download, GError* error, gpointer data) {
    const bool reported = g_object_get_data(G_OBJECT(download), "ixel-failed") != nullptr;
    // Marked even when nothing is shown, as for a cancellation by the user: the finished signal
    // that follows would otherwise announce success.
    mark_failed(download);
    if (reported) return;
    if (error && g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
    static_cast<DesktopNotifications*>(data)->show(
        "Download failed", file_name_of(download) + ": " + (error ? error->message : "unknown error"), {});
}

// The rule's answer, from what the engine tells of the download's request
// and of the navigation request that turned into it.
BrowserAnswer answer_for(const BrowserPolicy& policy, WebKitDownload* download, std::string& url,
                         std::string& referrer) {
    // The strings belong to the caller, which still needs them for the warning after this returns.
    // A missing request, address or header becomes an empty string, and without a view the gesture
    // counts as absent.
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    SoupMessageHeaders* headers = request ? webkit_uri_request_get_http_headers(request) : nullptr;
    const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
    url = uri ? uri : "";
    referrer = referer ? referer : "";
    WebKitWebView* view = webkit_download_get_web_view(download);
    const bool gesture = view && request_facts(view, uri).user_gesture;
    return answer_download(policy, DownloadStart{.url = url, .referrer = referrer, .user_gesture = gesture});
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    const auto& keeper = *static_cast<const DownloadKeeper*>(data);
    std::string url, referrer;
    // Every answer other than grant refuses; the function then returns before the handlers below
    // are connected, so none of them runs for this download.
    if (answer_for(*keeper.policy, download, url, referrer) != BrowserAnswer::grant) {
        warn(refused_download_text({.url = url, .referrer = referrer}));
        mark_failed(download);  // said here; the cancellation is quiet
        webkit_download_cancel(download);
        return;
    }
    gpointer notifications = keeper.notifications;
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), notifications);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), notifications);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), notifications);
}

}  // namespace

void put_downloads_away(WebKitWebContext* context, const DownloadKeeper& keeper) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started),
                     const_cast<DownloadKeeper*>(&keeper));
}

}  // namespace ixel::gtk
