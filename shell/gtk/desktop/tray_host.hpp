#pragma once
// Whether the desktop shows StatusNotifierItems at all: a tray host is there
// when org.kde.StatusNotifierWatcher is on the session bus and says a host
// has registered with it.
#include <chrono>
#include <functional>

namespace ixel::gtk {

// Asks without waiting; `answer` runs once on the main thread, with false
// also when there is no session bus or the watcher does not answer within
// `timeout`.
void ask_tray_host(std::chrono::milliseconds timeout, std::function<void(bool present)> answer);

}  // namespace ixel::gtk
