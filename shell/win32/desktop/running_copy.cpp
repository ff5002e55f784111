#include "desktop/running_copy.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "ixel/desktop.hpp"
#include "system/system_text.hpp"
#include "system/window_class.hpp"

namespace ixel::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"IxelRunningCopy";
// The request's tag in COPYDATASTRUCT::dwData, so that a stray WM_COPYDATA
// from another program is refused rather than taken for a launch.
constexpr ULONG_PTR kBringUpPanel = 0x49584c31;  // "IXL1"
// How often a launch looks again for a copy whose window is not there yet
// (the copy is still starting).
constexpr std::chrono::milliseconds kLookAgain{50};

// Per session ("Local\"), as the application id is on Linux's session bus.
std::wstring mutex_name(std::string_view app_id) { return L"Local\\" + wide(app_id); }

LRESULT CALLBACK answer_launches(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_COPYDATA) return DefWindowProcW(window, message, wparam, lparam);
    const auto* request = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    auto* on_activated = reinterpret_cast<std::function<void()>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (request == nullptr || request->dwData != kBringUpPanel || on_activated == nullptr) return FALSE;
    (*on_activated)();
    return TRUE;
}

// The mutex of the first copy, held until the process ends.
UniqueHandle& held_mutex() {
    static UniqueHandle mutex;
    return mutex;
}

RunningCopyAnswer ask_copy(std::string_view app_id, std::chrono::milliseconds timeout) {
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, mutex_name(app_id).c_str()));
    const DWORD created = GetLastError();
    // No mutex to claim or find: start as a program alone would.
    if (!mutex) return {RunningCopy::no_bus, error_text(created)};
    if (created != ERROR_ALREADY_EXISTS) {
        held_mutex() = std::move(mutex);
        return {RunningCopy::none, {}};
    }
    mutex.reset();

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::wstring title = wide(app_id);
    HWND copy = nullptr;
    while ((copy = FindWindowExW(HWND_MESSAGE, nullptr, kWindowClass, title.c_str())) == nullptr) {
        if (std::chrono::steady_clock::now() >= deadline) return {RunningCopy::silent, {}};
        std::this_thread::sleep_for(kLookAgain);
    }
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    COPYDATASTRUCT request{kBringUpPanel, 0, nullptr};
    DWORD_PTR answer = FALSE;
    SetLastError(ERROR_SUCCESS);
    if (SendMessageTimeoutW(copy, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request), SMTO_ABORTIFHUNG,
                            static_cast<UINT>(std::max<milliseconds::rep>(left.count(), 1)),
                            &answer) == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_TIMEOUT || error == ERROR_SUCCESS) return {RunningCopy::silent, {}};
        return {RunningCopy::refused, error_text(error)};
    }
    if (answer != TRUE) return {RunningCopy::refused, {}};
    return {RunningCopy::answered, {}};
}

}  // namespace

Result<ActivationWindow> ActivationWindow::open(std::string_view app_id, std::function<void()> on_activated) {
    if (!register_window_class(kWindowClass, answer_launches)) {
        return fail("cannot answer later launches: ", error_text(GetLastError()));
    }
    ActivationWindow opened;
    opened.on_activated_ = std::make_unique<std::function<void()>>(std::move(on_activated));
    opened.window_.reset(CreateWindowExW(0, kWindowClass, wide(app_id).c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         GetModuleHandleW(nullptr), nullptr));
    if (!opened.window_) return fail("cannot answer later launches: ", error_text(GetLastError()));
    SetWindowLongPtrW(opened.window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(opened.on_activated_.get()));
    return opened;
}

}  // namespace ixel::win32

namespace ixel {

RunningCopyAnswer ask_running_copy(std::string_view app_id, std::chrono::milliseconds timeout) {
    return win32::ask_copy(app_id, timeout);
}

}  // namespace ixel
