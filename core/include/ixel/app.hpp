#pragma once
// The application handle that every host operation takes first: the shell
// that owns the windows and the two process-wide flags. It lives for the
// whole process and is shared by all threads.
#include <atomic>

#include "ixel/shell.hpp"

namespace ixel {

struct Flags {
    std::atomic<bool> listening_enabled{true};
    std::atomic<bool> authenticated{false};
};

struct App {
    Shell& shell;
    Flags flags;

    explicit App(Shell& s) : shell(s) {}
    App(const App&) = delete;
    App& operator=(const App&) = delete;
};

}  // namespace ixel
