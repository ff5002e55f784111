#include "browser/downloads.hpp"

#include <string>

#include "glib/gobject_ptr.hpp"
#include "ixel/download_name.hpp"

namespace ixel::gtk {
namespace {

std::string download_folder() {
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (folder && *folder) return folder;
    const GCharPtr fallback(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
    return fallback.get();
}

std::string path_in(const std::string& folder, const std::string& name) {
    const GCharPtr path(g_build_filename(folder.c_str(), name.c_str(), nullptr));
    return path.get();
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer) {
    const std::string folder = download_folder();
    g_mkdir_with_parents(folder.c_str(), 0700);
    const std::string name = unused_file_name(suggested ? suggested : "", [&folder](const std::string& candidate) {
        return g_file_test(path_in(folder, candidate).c_str(), G_FILE_TEST_EXISTS) != FALSE;
    });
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
    g_object_set_data(G_OBJECT(download), "ixel-failed", GINT_TO_POINTER(1));
    if (error && g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
    static_cast<DesktopNotifications*>(data)->show(
        "Download failed", file_name_of(download) + ": " + (error ? error->message : "unknown error"), {});
}

}  // namespace

void put_downloads_away(WebKitWebContext* context, DesktopNotifications& notifications) {
    g_signal_connect(context, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer data) {
                         g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
                         g_signal_connect(download, "finished", G_CALLBACK(on_finished), data);
                         g_signal_connect(download, "failed", G_CALLBACK(on_failed), data);
                     }),
                     &notifications);
}

}  // namespace ixel::gtk
