#pragma once
// Windows that show only what their page paints, with the desktop seen
// through everywhere else.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <optional>
#include <vector>

#include "ixel/settings.hpp"

namespace ixel::gtk {

// Gives a toplevel not yet realized a visual with an alpha channel and
// leaves its background to the page. The alpha visual is taken whether or
// not a compositing manager runs now, since one may start later (at log-in
// often after the programs). The window is redrawn whole whenever the
// compositing manager comes or goes: without one the X server keeps no
// alpha, and a manager starting later would otherwise take over opaque
// black where the page paints nothing, which the engine never repaints.
// While no compositing manager runs, the window is cut to the outline of
// what it paints (window/outline_shape.hpp).
void make_see_through(GtkWidget* window);

// A window about to be shown shows `still` (its page's first frame) or,
// without a still of the window's `size`, nothing at all, until
// reveal_after_first_frame hands it to its view; so the first thing seen of
// the window is its page, never an empty or black square. The view paints
// only clear before its first frame, so the still is painted over it. (GTK
// paints a toplevel with an alpha visual at the window's opacity itself, so
// this needs no help from the window manager.)
void hold_still(GtkWidget* window, const std::optional<FirstFrame>& still, LogicalSize size);

// Whether a window held by hold_still has painted its still once (true for
// a window with nothing to paint, or not held).
bool still_drawn(GtkWidget* window);

// Runs the main loop until every one of `windows` has painted its still, or
// for at most `most`; before the main loop runs, so nothing else waits on it.
void wait_until_stills_drawn(const std::vector<GtkWidget*>& windows, std::chrono::milliseconds most);

// Ends the hold once the page of `view`, the window's view, has finished
// loading and the engine has painted a frame of it.
void reveal_after_first_frame(GtkWidget* window, WebKitWebView* view);

}  // namespace ixel::gtk
