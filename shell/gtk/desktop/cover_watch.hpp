#pragma once
// Whether a full-screen window covers the bubble: the window that the window
// manager reports active (EWMH _NET_ACTIVE_WINDOW) is full-screen
// (_NET_WM_STATE_FULLSCREEN) over the bubble's place. X11 only; under other
// display servers nothing is watched.
#include <gdk/gdk.h>

#include <functional>
#include <optional>

#include "ixel/geometry.hpp"

namespace ixel::gtk {

class CoverWatch {
public:
    // `bubble_centre` gives the bubble's centre in physical pixels, or
    // nullopt while it is not on screen. `changed` runs on the main thread
    // whenever covered-or-not changes.
    CoverWatch(std::function<std::optional<Position>()> bubble_centre, std::function<void(bool covered)> changed);
    ~CoverWatch();
    CoverWatch(const CoverWatch&) = delete;
    CoverWatch& operator=(const CoverWatch&) = delete;

private:
    static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer self);
    void follow_active_window();
    void report();

    std::function<std::optional<Position>()> bubble_centre_;
    std::function<void(bool)> changed_;
    GdkDisplay* display_ = nullptr;  // the X display, or nullptr: nothing watched
    unsigned long active_ = 0;       // the X window followed for its state, or 0
    bool covered_ = false;
};

}  // namespace ixel::gtk
