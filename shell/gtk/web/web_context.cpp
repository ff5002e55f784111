/*
 * Builds one engine context from two profile directories named after the package. The order
 * matters: the data manager is made first because the context takes it at construction, and the
 * cookie storage is set last, on the cookie manager that belongs to the finished context.
 */
#include "web/web_context.hpp"

#include <string>

namespace ixel::gtk {

GObjectPtr<WebKitWebContext> make_web_context(std::string_view package_name) {
    const std::string name(package_name);
    GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), name.c_str(), "profile", nullptr));
    GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), name.c_str(), "profile", nullptr));
    auto data_manager = adopt(webkit_website_data_manager_new("base-data-directory", data_dir.get(),
                                                              "base-cache-directory", cache_dir.get(), nullptr));
    auto context = adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));

    // Without a storage file the engine keeps cookies in memory only.
    GCharPtr cookie_file(g_build_filename(data_dir.get(), "cookies.sqlite", nullptr));
    // The directory is there before the engine is given a file inside it. Mode 0700 limits a newly
    // made one to its owner; a directory that already exists keeps its mode.
    g_mkdir_with_parents(data_dir.get(), 0700);
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context.get()),
                                                 cookie_file.get(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
    return context;
}

}  // namespace ixel::gtk
