#pragma once
// Whether the X display is blanked: the server's screen saver is on, or the
// monitor is powered down by DPMS. Under other display servers nothing is
// watched.
#include <gdk/gdk.h>

#include <functional>

namespace ixel::gtk {

class DisplayBlankWatch {
public:
    // `changed` runs on the main thread whenever blanked-or-not changes.
    explicit DisplayBlankWatch(std::function<void(bool blanked)> changed);
    ~DisplayBlankWatch();
    DisplayBlankWatch(const DisplayBlankWatch&) = delete;
    DisplayBlankWatch& operator=(const DisplayBlankWatch&) = delete;

private:
    static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer self);
    static gboolean poll_power(gpointer self);
    void report();

    std::function<void(bool)> changed_;
    GdkDisplay* display_ = nullptr;  // the X display, or nullptr: nothing watched
    int saver_event_base_ = -1;      // the screen saver extension's first event, or -1
    bool saver_on_ = false;
    bool powered_down_ = false;
    bool blanked_ = false;
    guint power_poll_ = 0;
};

}  // namespace ixel::gtk
