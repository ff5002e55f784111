#pragma once
// Windows that show only what their page paints, with the desktop seen
// through everywhere else.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>

#include "ixel/settings.hpp"

namespace ixel::gtk {

// Gives a toplevel not yet realized a visual with an alpha channel and
// leaves its background to the page. The alpha visual is taken whether or
// not a compositing manager runs now, since one may start later (at log-in
// often after the programs). The window is redrawn whole whenever the
// compositing manager comes or goes: without one the X server keeps no
// alpha, and a manager starting later would otherwise take over opaque
// black where the page paints nothing, which the engine never repaints.
void make_see_through(GtkWidget* window);

// Until the page of `view` has finished loading and the engine has painted
// a frame of it, a window about to be shown shows `still` (its page's first
// frame, painted over the view, which paints only clear before its first
// frame) or, without a still of the window's `size`, nothing at all; so the
// first thing seen of the window is its page, never an empty or black
// square. (GTK paints a toplevel with an alpha visual at the window's
// opacity itself, so this needs no help from the window manager.)
void hold_until_first_frame(GtkWidget* window, WebKitWebView* view, const std::optional<FirstFrame>& still,
                            LogicalSize size);

}  // namespace ixel::gtk
