#pragma once
// A see-through window on a screen without a compositing manager: the X
// server keeps no alpha, so what the page leaves transparent would show
// black. There the window is cut (its X Shape bounding and input regions) to
// what it paints (two fifths opaque or more), redrawn offscreen after each
// frame it paints, and the desktop shows around that outline; clicks outside it reach
// what lies below. When a compositing manager comes the cut is lifted, and
// made again when it goes.
#include <gtk/gtk.h>

namespace ixel::gtk {

// For a toplevel with an alpha visual, before or after it is realized.
void shape_to_outline_without_compositor(GtkWidget* window);

}  // namespace ixel::gtk
