#pragma once
// The one seam between the platform-neutral core and a desktop platform.
//
// The core never holds a window: it names windows by label on every call.
// Every method may be called from any thread; a backend runs the work on its
// UI thread and waits for the answer. Nothing here throws: a missing window or
// a failed platform call answers std::nullopt (queries) or false (actions).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ixel/geometry.hpp"

namespace ixel {

// What the monitor query found: the read failed (nullopt at the outer level),
// the window is on no known monitor (nullopt inside), or the monitor.
using MonitorLookup = std::optional<std::optional<Monitor>>;

// The native window events that reach the application: a resize (also a
// maximize or restore), a close request, which the handler may cancel, a
// move that has ended (the user's drag let go, or the first placement), the
// window's frame becoming known or changing its size, and a change of the
// monitors (added, removed, moved or resized; sent for every window).
enum class WindowEvent { resized, close_requested, moved, framed, monitors_changed };

class Shell {
public:
    virtual ~Shell() = default;

    virtual bool has_window(std::string_view label) = 0;

    virtual std::optional<bool> is_visible(std::string_view label) = 0;
    virtual std::optional<bool> is_minimized(std::string_view label) = 0;
    virtual std::optional<bool> is_maximized(std::string_view label) = 0;
    // Outer frame (decorations included), physical pixels.
    virtual std::optional<Position> outer_position(std::string_view label) = 0;
    virtual std::optional<Size> outer_size(std::string_view label) = 0;
    virtual std::optional<double> scale_factor(std::string_view label) = 0;
    virtual MonitorLookup current_monitor(std::string_view label) = 0;
    // Every monitor's full bounds, the primary first; empty when unknown.
    virtual std::vector<Monitor> monitor_layout() = 0;

    virtual bool show(std::string_view label) = 0;
    virtual bool hide(std::string_view label) = 0;
    virtual bool minimize(std::string_view label) = 0;
    virtual bool unminimize(std::string_view label) = 0;
    virtual bool focus(std::string_view label) = 0;
    // Moves the outer frame's top-left corner, physical pixels.
    virtual bool move(std::string_view label, Position outer_top_left) = 0;
    virtual bool set_always_on_top(std::string_view label, bool on) = 0;
    virtual bool set_minimizable(std::string_view label, bool on) = 0;

    // Broadcasts a host event to every page subscribed to `event` and to the
    // host-side listeners.
    virtual bool emit(std::string_view event, nlohmann::json payload) = 0;

    // Hands a URI to the desktop's default handler. Callers check the URI.
    virtual bool open_uri(const std::string& uri) = 0;

    // Asks the event loop to end; the process then exits with `code`.
    virtual void request_exit(int code) = 0;
};

}  // namespace ixel
