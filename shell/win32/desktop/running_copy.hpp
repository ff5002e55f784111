#pragma once
// One copy of the program per user session. The first launch holds a named
// mutex for the application id (ask_running_copy claims it) and, once its
// desktop runs, a message-only window named for the same id; a later launch
// finds the mutex taken, finds that window and sends it WM_COPYDATA with its
// request (ixel::ask_running_copy in ixel/desktop.hpp): bring the panel up,
// or quit, which the launch proves to come from the copy's own user
// (quit_proof.hpp) and after which it waits for the mutex to go with the
// copy's process. What the copy does with a request is the core's decision
// (answer_request).
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "desktop/quit_proof.hpp"
#include "ixel/result.hpp"
#include "ixel/running_copy.hpp"
#include "system/unique_handles.hpp"

namespace ixel::win32 {

// The request's tag in the message (COPYDATASTRUCT::dwData).
ULONG_PTR request_tag(CopyRequest request);

// The running copy's side: a message-only window that answers later
// launches by running `on_request` with the action decided (on the thread
// that pumps its messages); a refused request gets a refusal and no call.
// Requests wait, up to the asking launch's timeout, until that thread's
// message loop runs.
class ActivationWindow {
public:
    using Handler = std::function<void(CopyAction)>;
    static Result<ActivationWindow> open(std::string_view app_id, Handler on_request);

    struct State {
        Handler on_request;
        std::optional<QuitProof> quit_proof;
    };

private:
    ActivationWindow() = default;
    std::unique_ptr<State> state_;
    UniqueWindow window_;
};

}  // namespace ixel::win32
