#pragma once
// An accelerator's text as the key and modifiers GTK draws beside a menu
// item and binds: the one reading for the tray's items and pages' menus.
#include <gtk/gtk.h>

#include <string_view>

#include "ixel/result.hpp"

namespace ixel::gtk {

struct GtkKeys {
    guint key = 0;
    GdkModifierType modifiers{};
};

// An Error when `text` is no accelerator (parse_accelerator's report) or
// names a key GTK does not know.
Result<GtkKeys> gtk_keys(std::string_view text);

}  // namespace ixel::gtk
