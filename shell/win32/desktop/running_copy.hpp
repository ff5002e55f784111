#pragma once
// One copy of the program per user session. The first launch holds a named
// mutex for the application id (ask_running_copy claims it) and, once its
// desktop runs, a message-only window named for the same id; a later launch
// finds the mutex taken, finds that window and sends it WM_COPYDATA asking
// it to bring its panel up (ixel::ask_running_copy in ixel/desktop.hpp).
#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>

#include "ixel/result.hpp"
#include "system/unique_handles.hpp"

namespace ixel::win32 {

// The running copy's side: a message-only window that answers later
// launches by running `on_activated` (on the thread that pumps its
// messages). Requests wait, up to the asking launch's timeout, until that
// thread's message loop runs.
class ActivationWindow {
public:
    static Result<ActivationWindow> open(std::string_view app_id, std::function<void()> on_activated);

private:
    ActivationWindow() = default;
    std::unique_ptr<std::function<void()>> on_activated_;
    UniqueWindow window_;
};

}  // namespace ixel::win32
