#include "system/message_window.hpp"

#include "system/system_text.hpp"
#include "system/window_class.hpp"

namespace ixel::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"IxelDesktopMessages";
// "Work is queued": sent by a thread that waits for its work, or posted.
// Its parameters mean nothing.
constexpr UINT kRunQueued = WM_APP + 10;

LRESULT CALLBACK answer(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* state = reinterpret_cast<MessageWindow::State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case kRunQueued:
            if (state != nullptr) state->run_queued();
            return 0;
        case WM_HOTKEY:
            if (state != nullptr && state->hot_key) state->hot_key(static_cast<int>(wparam));
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

void MessageWindow::State::enqueue(std::function<void()> work) {
    const std::lock_guard hold(queue_lock);
    queue.push_back(std::move(work));
}

void MessageWindow::State::run_queued() {
    // One at a time, the lock let go while each runs: work may queue more.
    for (;;) {
        std::function<void()> work;
        {
            const std::lock_guard hold(queue_lock);
            if (queue.empty()) return;
            work = std::move(queue.front());
            queue.pop_front();
        }
        work();
    }
}

Result<MessageWindow> MessageWindow::open() {
    if (!register_window_class(kWindowClass, answer)) {
        return fail("cannot make the desktop's message window: ", error_text(GetLastError()));
    }
    auto state = std::make_unique<State>();
    state->main_thread = GetCurrentThreadId();
    state->window.reset(CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr));
    if (!state->window) return fail("cannot make the desktop's message window: ", error_text(GetLastError()));
    SetWindowLongPtrW(state->window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.get()));
    return MessageWindow(std::move(state));
}

// The caller waits until its work has run: its wake-up, or an earlier one,
// has emptied the queue past it by the time SendMessageW returns. The work
// is queued by reference; it lives on the waiting caller's stack.
void MessageWindow::send(const std::function<void()>& work) const {
    state_->enqueue([&work] { work(); });
    SendMessageW(state_->window.get(), kRunQueued, 0, 0);
}

void MessageWindow::post(std::function<void()> work) const {
    state_->enqueue(std::move(work));
    PostMessageW(state_->window.get(), kRunQueued, 0, 0);
}

}  // namespace ixel::win32
