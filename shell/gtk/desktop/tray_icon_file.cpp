/*
 * Prepares a folder that other users can't write in and stores icons there as PNG files. Both
 * steps report through the same result type, whose empty error text means success, so the folder's
 * result should be checked before its path is used for writing.
 */
#include "desktop/tray_icon_file.hpp"

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "glib/gobject_ptr.hpp"

namespace ixel::gtk {
namespace {

PathOrError failure(std::string error) { return PathOrError{{}, std::move(error)}; }

}  // namespace

PathOrError private_icon_dir(const std::string& path, ExistingFolder existing) {
    if (g_mkdir_with_parents(path.c_str(), 0700) != 0) {
        return failure("cannot create the folder " + path + ": " + g_strerror(errno));
    }
    // Creation also succeeds when the path already exists as a link to a folder; lstat looks at
    // the link itself, so that case is refused.
    GStatBuf info{};
    if (g_lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        return failure("the folder " + path + " is not a private folder of this user");
    }
    if ((info.st_mode & 077) == 0) return PathOrError{path, {}};
    if (existing == ExistingFolder::keep_mode) {
        // For example, mode 0755 passes unchanged because others may only read and enter, while
        // 0775 is refused for its group write bit.
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return failure("others may write in the folder " + path);
        return PathOrError{path, {}};
    }
    if (g_chmod(path.c_str(), 0700) != 0) return failure("cannot make the folder " + path + " private");
    return PathOrError{path, {}};
}

PathOrError write_icon_png(GdkPixbuf* pixbuf, const std::string& dir, const std::string& name) {
    gchar* raw_png = nullptr;
    gsize png_size = 0;
    GError* raw_error = nullptr;
    gdk_pixbuf_save_to_buffer(pixbuf, &raw_png, &png_size, "png", &raw_error, nullptr);
    GCharPtr png(raw_png);
    GErrorPtr error(raw_error);
    if (error) return failure(std::string("cannot encode the icon: ") + error->message);

    GCharPtr path(g_build_filename(dir.c_str(), (name + ".png").c_str(), nullptr));
    raw_error = nullptr;
    // The size is passed explicitly because PNG data contains zero bytes.
    g_file_set_contents_full(path.get(), png.get(), static_cast<gssize>(png_size), G_FILE_SET_CONTENTS_CONSISTENT, 0600,
                             &raw_error);
    error.reset(raw_error);
    if (error) return failure(std::string("cannot write the icon: ") + error->message);
    return PathOrError{path.get(), {}};
}

}  // namespace ixel::gtk
