#pragma once
// Icon files for tray icons. StatusNotifier hosts load an indicator's icon by
// name from a folder, so the image goes into a PNG file. Both the program's
// own icon and the icons that pages create are written here, under one rule:
// the folder is this user's and no one else may write in it, and the file is
// this user's alone (0600).
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

namespace ixel::gtk {

// A path, or the reason there is none.
struct PathOrError {
    std::string path;
    std::string error;

    bool ok() const { return error.empty(); }
};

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
PathOrError private_icon_dir(const std::string& path, ExistingFolder existing = ExistingFolder::make_private);

// Writes `pixbuf` as `<dir>/<name>.png` with mode 0600. The file is written
// under a temporary name and renamed, so a planted link is replaced rather
// than followed. Returns the file's path.
PathOrError write_icon_png(GdkPixbuf* pixbuf, const std::string& dir, const std::string& name);

}  // namespace ixel::gtk
