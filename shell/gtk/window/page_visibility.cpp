#include "window/page_visibility.hpp"

#include <gtk/gtk.h>

namespace ixel::gtk {

void set_page_seen(WebKitWebView* view, bool seen) {
    // Child visibility maps and unmaps the view without changing its size or
    // the window's, as showing and hiding the widget would.
    gtk_widget_set_child_visible(GTK_WIDGET(view), seen);
}

}  // namespace ixel::gtk
