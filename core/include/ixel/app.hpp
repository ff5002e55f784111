#pragma once
// The application handle that every host operation takes first: the shell
// that owns the windows and the two process-wide flags. It lives for the
// whole process and is shared by all threads.
#include <atomic>
#include <mutex>
#include <optional>

#include "ixel/geometry.hpp"
#include "ixel/settings.hpp"
#include "ixel/shell.hpp"

namespace ixel {

struct Flags {
    std::atomic<bool> listening_enabled{true};
    std::atomic<bool> authenticated{false};
};

// Where the bubble was last seen, to bring it back from where no monitor
// shows it (keep_on_screen.hpp).
struct BubbleHome {
    std::mutex mutex;
    std::optional<Position> position;  // none until its first move is known
    std::optional<Monitor> monitor;    // the monitor it was on, if any
    // Its start place, logical pixels from the primary monitor's top-left.
    std::optional<LogicalPoint> start;
};

struct App {
    Shell& shell;
    Flags flags;
    BubbleHome bubble_home;

    explicit App(Shell& s) : shell(s) {}
    App(const App&) = delete;
    App& operator=(const App&) = delete;
};

}  // namespace ixel
