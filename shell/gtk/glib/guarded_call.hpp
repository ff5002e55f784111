#pragma once
// Handlers that GTK, GLib or X event dispatch calls: an exception thrown by
// one must not unwind through the C code that called it, so it is caught
// here and said in one warning line on stderr.
#include <exception>
#include <string_view>
#include <utility>

namespace ixel::gtk {

// Warns "<where> failed: <what>" (ixel/warning.hpp).
void warn_failed(std::string_view where, std::string_view what);

// Runs `handler(args...)`; an exception it throws ends as a warning naming `where`.
template <class Handler, class... Args>
void call_guarded(std::string_view where, Handler&& handler, Args&&... args) noexcept {
    try {
        std::forward<Handler>(handler)(std::forward<Args>(args)...);
    } catch (const std::exception& error) {
        warn_failed(where, error.what());
    } catch (...) {
        warn_failed(where, "an exception that is no std::exception");
    }
}

}  // namespace ixel::gtk
