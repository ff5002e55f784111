#include "desktop/cover_watch.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <utility>

#include "ixel/unseen.hpp"

namespace ixel::gtk {
namespace {

Atom atom(GdkDisplay* display, const char* name) { return gdk_x11_get_xatom_by_name_for_display(display, name); }

// The atoms of a window's list property (ATOM[] or WINDOW[]) `name`.
template <typename Each>
void for_each_item(Display* x, Window window, Atom name, Atom type, Each each) {
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, window, name, 0, 1024, False, type, &actual_type, &format, &count, &after, &data) !=
            Success ||
        data == nullptr) {
        return;
    }
    if (actual_type == type && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) each(items[i]);
    }
    XFree(data);
}

Window active_window(GdkDisplay* display) {
    Display* x = gdk_x11_display_get_xdisplay(display);
    Window active = 0;
    for_each_item(x, DefaultRootWindow(x), atom(display, "_NET_ACTIVE_WINDOW"), XA_WINDOW,
                  [&](unsigned long w) { active = active == 0 ? w : active; });
    return active;
}

// The active window's state and bounds on the root window, read under an
// error trap: it may be gone by the time it is asked. An unmapped window
// covers nothing.
ActiveWindow read_window(GdkDisplay* display, Window window) {
    ActiveWindow facts;
    Display* x = gdk_x11_display_get_xdisplay(display);
    const Atom fullscreen = atom(display, "_NET_WM_STATE_FULLSCREEN");
    gdk_x11_display_error_trap_push(display);
    for_each_item(x, window, atom(display, "_NET_WM_STATE"), XA_ATOM,
                  [&](unsigned long state) { facts.fullscreen = facts.fullscreen || state == fullscreen; });
    Window root = 0;
    int x0 = 0;
    int y0 = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    Window child = 0;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable &&
        XGetGeometry(x, window, &root, &x0, &y0, &width, &height, &border, &depth) &&
        XTranslateCoordinates(x, window, root, 0, 0, &x0, &y0, &child)) {
        facts.position = {x0, y0};
        facts.size = {width, height};
    } else {
        facts.fullscreen = false;
    }
    gdk_x11_display_error_trap_pop_ignored(display);
    return facts;
}

}  // namespace

CoverWatch::CoverWatch(std::function<std::optional<Position>()> bubble_centre, std::function<void(bool)> changed)
    : bubble_centre_(std::move(bubble_centre)), changed_(std::move(changed)) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
    display_ = display;
    GdkWindow* root = gdk_get_default_root_window();
    gdk_window_set_events(root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(nullptr, &CoverWatch::filter, this);
    follow_active_window();
}

CoverWatch::~CoverWatch() {
    if (display_ != nullptr) gdk_window_remove_filter(nullptr, &CoverWatch::filter, this);
}

GdkFilterReturn CoverWatch::filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    auto* watch = static_cast<CoverWatch*>(self);
    const auto* event = static_cast<const XEvent*>(xevent);
    if (event->type == PropertyNotify) {
        const XPropertyEvent& change = event->xproperty;
        if (change.atom == atom(watch->display_, "_NET_ACTIVE_WINDOW")) {
            watch->follow_active_window();
        } else if (change.window == watch->active_ && change.atom == atom(watch->display_, "_NET_WM_STATE")) {
            watch->report();
        }
    } else if ((event->type == ConfigureNotify && event->xconfigure.window == watch->active_) ||
               (event->type == UnmapNotify && event->xunmap.window == watch->active_) ||
               (event->type == DestroyNotify && event->xdestroywindow.window == watch->active_)) {
        // Moved, resized, or gone while the window manager still names it
        // active: read it again (a window that is gone covers nothing).
        watch->report();
    }
    return GDK_FILTER_CONTINUE;
}

// Listens to the newly active window's state and size changes (this
// program's own interest in that window, which no one else sees). The
// program's own windows are left alone: GDK already listens to them, and
// selecting input here would replace its event mask.
void CoverWatch::follow_active_window() {
    const Window active = active_window(display_);
    if (active != active_ && active != 0 && gdk_x11_window_lookup_for_display(display_, active) == nullptr) {
        Display* x = gdk_x11_display_get_xdisplay(display_);
        gdk_x11_display_error_trap_push(display_);
        XSelectInput(x, active, PropertyChangeMask | StructureNotifyMask);
        gdk_x11_display_error_trap_pop_ignored(display_);
    }
    active_ = active;
    report();
}

void CoverWatch::report() {
    const auto centre = bubble_centre_();
    const bool covered = active_ != 0 && centre && covers(read_window(display_, active_), *centre);
    if (covered == covered_) return;
    covered_ = covered;
    changed_(covered);
}

}  // namespace ixel::gtk
