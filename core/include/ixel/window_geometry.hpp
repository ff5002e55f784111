#pragma once
// The windows' geometry beyond the Shell: what the built-in operations read
// and set of the program's windows by label, physical pixels unless said
// otherwise. A backend's window table implements it; the built-ins' platform
// hands it out (ixel/builtins/platform.hpp). Main thread only; nothing here
// throws.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ixel/geometry.hpp"

namespace ixel {

class WindowGeometry {
public:
    virtual ~WindowGeometry() = default;

    virtual std::vector<std::string> labels() const = 0;
    // Whether the window may be minimized now (the program changes it while
    // running); nullopt for an unknown label.
    virtual std::optional<bool> minimizable(std::string_view label) const = 0;
    // The integer scale factor of the window, 1 when unknown.
    virtual int scale_of(std::string_view label) const = 0;
    // The content area: its top-left corner on the screen (nullopt before the
    // window is realized) and its size (the requested size while unmapped).
    virtual std::optional<Position> inner_position(std::string_view label) const = 0;
    virtual std::optional<Size> inner_size(std::string_view label) const = 0;
    // Where the window's web view sits inside its content area; nullopt
    // without one.
    virtual std::optional<Bounds> view_bounds(std::string_view label) const = 0;
    // As Shell::current_monitor, with the details.
    virtual std::optional<std::optional<MonitorDetails>> monitor_details(std::string_view label) const = 0;
    // The primary monitor, or the first one when none is primary.
    virtual std::optional<MonitorDetails> primary_monitor() const = 0;
    virtual std::vector<MonitorDetails> monitors() const = 0;
    // The first monitor whose bounds hold `point`.
    virtual std::optional<MonitorDetails> monitor_at(Position point) const = 0;
    // The pointer on the screen; nullopt without a pointer.
    virtual std::optional<Position> cursor_position() const = 0;

    // Resizes the inner size in logical pixels, also when the user may not
    // resize the window; false for an unknown label.
    virtual bool set_inner_size(std::string_view label, int width, int height) = 0;
    // A native move drag with the pointer button that last went down on the
    // window's page; false when none is down.
    virtual bool begin_move_drag(std::string_view label) = 0;
};

}  // namespace ixel
