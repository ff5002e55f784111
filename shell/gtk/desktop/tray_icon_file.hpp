#pragma once
// Icon files for tray icons. StatusNotifier hosts load an indicator's icon by
// name from a folder, so the image goes into a PNG file. Both the program's
// own icon and the icons that pages create are written here, under one rule:
// the folder is this user's and no one else may write in it, and the file is
// this user's alone (0600).
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>
#include <string_view>

#include "ixel/result.hpp"

namespace ixel::gtk {

// The program's own folder for icon files, the tray's and the pages' alike:
// "<runtime>/<package_name>/tray-icons", where <runtime> is $XDG_RUNTIME_DIR
// when that is an absolute path, else the user's cache folder. It is not
// created here.
std::string own_icon_dir(std::string_view package_name);

// `name` as one part of a file name: letters, digits, '.', '-' and '_' are
// kept, anything else becomes '_', and it never starts with '.'.
std::string file_safe(std::string_view name);

// What happens to an existing folder that others may enter.
enum class ExistingFolder {
    // The program's own folder: it loses every access for others (0700).
    make_private,
    // A folder that a page named, which may be any folder of the user's: its
    // mode is left as it is, and it is refused when others may write in it.
    keep_mode,
};

// The folder `path` for icon files: created with mode 0700 (missing parents
// too) when it does not exist; an existing one must be a real folder (not a
// link) owned by this user, and no other user may write in it, so none can
// swap an icon file.
Result<std::string> private_icon_dir(const std::string& path, ExistingFolder existing = ExistingFolder::make_private);

// Writes `pixbuf` as `<dir>/<name>.png` with mode 0600. The file is written
// under a temporary name and renamed, so a planted link is replaced rather
// than followed. Returns the file's path.
Result<std::string> write_icon_png(GdkPixbuf* pixbuf, const std::string& dir, const std::string& name);

}  // namespace ixel::gtk
