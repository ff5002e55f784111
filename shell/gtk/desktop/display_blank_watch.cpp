/*
 * Merges two signals, screen saver events caught by a GDK filter and a DPMS state read on a timer,
 * into one blanked flag. The constructor reads both starting states; afterwards the filter and the
 * timer each update their own flag and call report(), which passes on only a change of the
 * combined value. Both hold a raw pointer to the object, so the destructor has to detach them.
 */
#include "desktop/display_blank_watch.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

#include <utility>

namespace ixel::gtk {
namespace {

// DPMS sends no events; its state is read this often while it is enabled.
constexpr guint kPowerPollSeconds = 5;

Display* xdisplay_of(GdkDisplay* display) { return gdk_x11_display_get_xdisplay(display); }

// True when the monitor is powered down (standby, suspend or off).
bool powered_down(Display* display) {
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    // The level counts only while DPMS is enabled, and a failed query reads as powered on.
    return DPMSInfo(display, &level, &enabled) && enabled && level != DPMSModeOn;
}

}  // namespace

DisplayBlankWatch::DisplayBlankWatch(std::function<void(bool)> changed) : changed_(std::move(changed)) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
    display_ = display;
    Display* x = xdisplay_of(display);
    const Window root = DefaultRootWindow(x);

    int error_base = 0;
    if (XScreenSaverQueryExtension(x, &saver_event_base_, &error_base)) {
        XScreenSaverSelectInput(x, root, ScreenSaverNotifyMask);
        if (XScreenSaverInfo* info = XScreenSaverAllocInfo()) {
            // Notifications tell only of later changes, so a saver that is already on has to be
            // asked for.
            if (XScreenSaverQueryInfo(x, root, info)) saver_on_ = info->state == ScreenSaverOn;
            XFree(info);
        }
        gdk_window_add_filter(nullptr, &DisplayBlankWatch::filter, this);
    } else {
        // The destructor reads -1 as "no filter was added".
        saver_event_base_ = -1;
    }

    int dpms_event_base = 0;
    int dpms_error_base = 0;
    if (DPMSQueryExtension(x, &dpms_event_base, &dpms_error_base) && DPMSCapable(x)) {
        powered_down_ = powered_down(x);
        power_poll_ = g_timeout_add_seconds(kPowerPollSeconds, &DisplayBlankWatch::poll_power, this);
    }
    blanked_ = saver_on_ || powered_down_;
    // This calls back from inside the constructor, before the caller holds the finished object.
    if (blanked_) changed_(true);
}

DisplayBlankWatch::~DisplayBlankWatch() {
    if (power_poll_ != 0) g_source_remove(power_poll_);
    if (saver_event_base_ >= 0) gdk_window_remove_filter(nullptr, &DisplayBlankWatch::filter, this);
}

GdkFilterReturn DisplayBlankWatch::filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    auto* watch = static_cast<DisplayBlankWatch*>(self);
    const auto* event = static_cast<const XEvent*>(xevent);
    // The server assigns extension event numbers at run time, hence the offset from the queried
    // base.
    if (event->type == watch->saver_event_base_ + ScreenSaverNotify) {
        const auto* notify = reinterpret_cast<const XScreenSaverNotifyEvent*>(event);
        watch->saver_on_ = notify->state == ScreenSaverOn;
        watch->report();
    }
    return GDK_FILTER_CONTINUE;
}

gboolean DisplayBlankWatch::poll_power(gpointer self) {
    auto* watch = static_cast<DisplayBlankWatch*>(self);
    watch->powered_down_ = powered_down(xdisplay_of(watch->display_));
    watch->report();
    return G_SOURCE_CONTINUE;
}

void DisplayBlankWatch::report() {
    const bool blanked = saver_on_ || powered_down_;
    // If the saver ends while the monitor is still powered down, the result stays true and nothing
    // is reported.
    if (blanked == blanked_) return;
    blanked_ = blanked;
    changed_(blanked);
}

}  // namespace ixel::gtk
