#include "system/message_window.hpp"

#include "system/system_text.hpp"
#include "system/window_class.hpp"

namespace ixel::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"IxelDesktopMessages";
// LPARAM: a std::function<void()>* of the sender, which waits.
constexpr UINT kRunSent = WM_APP + 10;
// LPARAM: a heap std::function<void()>*, owned by the message.
constexpr UINT kRunPosted = WM_APP + 11;

LRESULT CALLBACK answer(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* state = reinterpret_cast<MessageWindow::State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case kRunSent:
            (*reinterpret_cast<const std::function<void()>*>(lparam))();
            return 0;
        case kRunPosted: {
            const std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lparam));
            (*work)();
            return 0;
        }
        case WM_HOTKEY:
            if (state != nullptr && state->hot_key) state->hot_key(static_cast<int>(wparam));
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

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

void MessageWindow::send(const std::function<void()>& work) const {
    SendMessageW(state_->window.get(), kRunSent, 0, reinterpret_cast<LPARAM>(&work));
}

void MessageWindow::post(std::function<void()> work) const {
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    if (PostMessageW(state_->window.get(), kRunPosted, 0, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
}

}  // namespace ixel::win32
