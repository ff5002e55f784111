#include "desktop/tray_icon_file.hpp"

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "glib/gobject_ptr.hpp"

namespace ixel::gtk {
namespace {

}  // namespace

std::string own_icon_dir(std::string_view package_name) {
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    const std::string base = runtime && g_path_is_absolute(runtime) ? runtime : g_get_user_cache_dir();
    GCharPtr dir(g_build_filename(base.c_str(), file_safe(package_name).c_str(), "tray-icons", nullptr));
    return dir.get();
}

std::string file_safe(std::string_view name) {
    std::string out;
    for (const char c : name) {
        const bool plain = g_ascii_isalnum(c) || c == '-' || c == '_' || c == '.';
        out += plain ? c : '_';
    }
    if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
    return out;
}

Result<std::string> private_icon_dir(const std::string& path, ExistingFolder existing) {
    if (g_mkdir_with_parents(path.c_str(), 0700) != 0) {
        return fail("cannot create the folder ", path, ": ", g_strerror(errno));
    }
    GStatBuf info{};
    if (g_lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        return fail("the folder ", path, " is not a private folder of this user");
    }
    if ((info.st_mode & 077) == 0) return path;
    if (existing == ExistingFolder::keep_mode) {
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return fail("others may write in the folder ", path);
        return path;
    }
    if (g_chmod(path.c_str(), 0700) != 0) return fail("cannot make the folder ", path, " private: ", g_strerror(errno));
    return path;
}

Result<std::string> write_icon_png(GdkPixbuf* pixbuf, const std::string& dir, const std::string& name) {
    gchar* raw_png = nullptr;
    gsize png_size = 0;
    GError* raw_error = nullptr;
    gdk_pixbuf_save_to_buffer(pixbuf, &raw_png, &png_size, "png", &raw_error, nullptr);
    GCharPtr png(raw_png);
    GErrorPtr error(raw_error);
    if (error) return fail("cannot encode the icon: ", error->message);

    GCharPtr path(g_build_filename(dir.c_str(), (name + ".png").c_str(), nullptr));
    raw_error = nullptr;
    g_file_set_contents_full(path.get(), png.get(), static_cast<gssize>(png_size), G_FILE_SET_CONTENTS_CONSISTENT, 0600,
                             &raw_error);
    error.reset(raw_error);
    if (error) return fail("cannot write the icon: ", error->message);
    return std::string(path.get());
}

}  // namespace ixel::gtk
