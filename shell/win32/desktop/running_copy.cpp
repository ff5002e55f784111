#include "desktop/running_copy.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "ixel/desktop.hpp"
#include "ixel/warning.hpp"
#include "system/system_text.hpp"
#include "system/window_class.hpp"

namespace ixel::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"IxelRunningCopy";

// Each request's tag in COPYDATASTRUCT::dwData, so that a stray WM_COPYDATA
// from another program is refused rather than taken for a launch. The tags
// stay as they are: an installer's launch of a newer program asks a copy of
// an older one.
struct RequestTag {
    CopyRequest request;
    ULONG_PTR tag;
};
constexpr std::array<RequestTag, 2> kRequestTags{{
    {CopyRequest::show_panel, 0x49584c31},  // "IXL1"
    {CopyRequest::quit, 0x49584c51},        // "IXLQ"
}};

// How often a launch looks again for a copy whose window is not there yet
// (the copy is still starting), or for the end of a copy asked to quit.
constexpr std::chrono::milliseconds kLookAgain{50};

// Per session ("Local\"), as the application id is on Linux's session bus.
std::wstring mutex_name(std::string_view app_id) { return L"Local\\" + wide(app_id); }

// Only a quit carries a proof of its sender; bringing the panel up needs none.
Sender sender_of(CopyRequest request, ActivationWindow::State& state) {
    const bool proved = request == CopyRequest::quit && state.quit_proof && state.quit_proof->take();
    return proved ? Sender::same_user : Sender::unproved;
}

LRESULT CALLBACK answer_launches(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_COPYDATA) return DefWindowProcW(window, message, wparam, lparam);
    const auto* request = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    auto* state = reinterpret_cast<ActivationWindow::State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (request == nullptr || state == nullptr) return FALSE;
    const auto known = std::find_if(kRequestTags.begin(), kRequestTags.end(),
                                    [request](const RequestTag& row) { return row.tag == request->dwData; });
    if (known == kRequestTags.end()) return FALSE;
    const CopyAction action = answer_request(known->request, sender_of(known->request, *state));
    if (action == CopyAction::refuse) return FALSE;
    state->on_request(action);
    return TRUE;
}

// The mutex of the first copy, held until the process ends.
UniqueHandle& held_mutex() {
    static UniqueHandle mutex;
    return mutex;
}

bool copy_has_ended(std::string_view app_id) {
    UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, mutex_name(app_id).c_str()));
    return !mutex && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// Waits until the copy's mutex is gone: its process has ended (its files are
// free to replace), bounded by `deadline`.
bool wait_for_end(std::string_view app_id, std::chrono::steady_clock::time_point deadline) {
    while (!copy_has_ended(app_id)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kLookAgain);
    }
    return true;
}

RunningCopyAnswer ask_copy(std::string_view app_id, CopyRequest request, std::chrono::milliseconds timeout) {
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
        // A copy that ended meanwhile has nothing left to do.
        if (request == CopyRequest::quit && copy_has_ended(app_id)) return {RunningCopy::none, {}};
        if (std::chrono::steady_clock::now() >= deadline) return {RunningCopy::silent, {}};
        std::this_thread::sleep_for(kLookAgain);
    }
    if (request == CopyRequest::quit) {
        if (auto proof = give_quit_proof(app_id); !proof) return {RunningCopy::refused, proof.error().message};
    }
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    COPYDATASTRUCT message{request_tag(request), 0, nullptr};
    DWORD_PTR answer = FALSE;
    SetLastError(ERROR_SUCCESS);
    if (SendMessageTimeoutW(copy, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&message), SMTO_ABORTIFHUNG,
                            static_cast<UINT>(std::max<milliseconds::rep>(left.count(), 1)),
                            &answer) == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_TIMEOUT || error == ERROR_SUCCESS) return {RunningCopy::silent, {}};
        return {RunningCopy::refused, error_text(error)};
    }
    if (answer != TRUE) return {RunningCopy::refused, {}};
    if (request == CopyRequest::quit && !wait_for_end(app_id, deadline)) return {RunningCopy::silent, {}};
    return {RunningCopy::answered, {}};
}

}  // namespace

ULONG_PTR request_tag(CopyRequest request) {
    return std::find_if(kRequestTags.begin(), kRequestTags.end(),
                        [request](const RequestTag& row) { return row.request == request; })
        ->tag;
}

Result<ActivationWindow> ActivationWindow::open(std::string_view app_id, Handler on_request) {
    if (!register_window_class(kWindowClass, answer_launches)) {
        return fail("cannot answer later launches: ", error_text(GetLastError()));
    }
    ActivationWindow opened;
    opened.state_ = std::make_unique<State>(State{std::move(on_request), std::nullopt});
    // Without the proof the copy still answers, but refuses every quit.
    if (auto proof = QuitProof::hold(app_id)) {
        opened.state_->quit_proof = std::move(*proof);
    } else {
        warn("a later launch cannot ask this copy to quit: " + proof.error().message);
    }
    opened.window_.reset(CreateWindowExW(0, kWindowClass, wide(app_id).c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         GetModuleHandleW(nullptr), nullptr));
    if (!opened.window_) return fail("cannot answer later launches: ", error_text(GetLastError()));
    SetWindowLongPtrW(opened.window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(opened.state_.get()));
    return opened;
}

}  // namespace ixel::win32

namespace ixel {

RunningCopyAnswer ask_running_copy(std::string_view app_id, CopyRequest request, std::chrono::milliseconds timeout) {
    return win32::ask_copy(app_id, request, timeout);
}

}  // namespace ixel
