#include "desktop/unseen_watch.hpp"

#include <wtsapi32.h>

#include <cstring>
#include <map>
#include <utility>

#include "ixel/warning.hpp"
#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

// The console display's state in a power setting notice: 0 off, 1 on, 2 dimmed.
constexpr DWORD kDisplayOff = 0;

// The watches by their foreground hook: the hook's callback gets no
// pointer of its own. Main thread only.
std::map<HWINEVENTHOOK, UnseenWatch*>& watches_by_hook() {
    static std::map<HWINEVENTHOOK, UnseenWatch*> watches;
    return watches;
}

bool screensaver_running() {
    BOOL running = FALSE;
    return SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0) != FALSE && running != FALSE;
}

}  // namespace

UnseenWatch::UnseenWatch(HWND window, std::function<void(bool seen)> changed)
    : window_(window), changed_(std::move(changed)) {
    // Without a notice the page stays shown while the session is locked or
    // the display off: it costs power, never a picture.
    session_notices_ = WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION) != FALSE;
    if (!session_notices_) warn("the session's lock is not followed: " + error_text(GetLastError()));
    display_notices_ =
        RegisterPowerSettingNotification(window, &GUID_CONSOLE_DISPLAY_STATE, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (display_notices_ == nullptr) warn("the display's state is not followed: " + error_text(GetLastError()));
    // Told on this thread from its message loop, for every process.
    foreground_hook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, foreground_changed, 0,
                                       0, WINEVENT_OUTOFCONTEXT);
    if (foreground_hook_ != nullptr) {
        watches_by_hook()[foreground_hook_] = this;
    } else {
        warn("the screensaver is not followed: " + error_text(GetLastError()));
    }
    hidden_ = !IsWindowVisible(window);
    minimised_ = IsIconic(window) != FALSE;
    causes_.set(UnseenCause::screensaver, screensaver_running());
    tell();
}

UnseenWatch::~UnseenWatch() {
    if (foreground_hook_ != nullptr) {
        UnhookWinEvent(foreground_hook_);
        watches_by_hook().erase(foreground_hook_);
    }
    if (session_notices_) WTSUnRegisterSessionNotification(window_);
    if (display_notices_ != nullptr) UnregisterPowerSettingNotification(display_notices_);
}

void UnseenWatch::hear(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SHOWWINDOW:
            hidden_ = wparam == FALSE;
            break;
        case WM_SIZE:
            if (wparam == SIZE_MINIMIZED) {
                minimised_ = true;
            } else if (wparam == SIZE_RESTORED || wparam == SIZE_MAXIMIZED) {
                minimised_ = false;
            } else {
                return;
            }
            break;
        case WM_WTSSESSION_CHANGE:
            if (wparam == WTS_SESSION_LOCK) causes_.set(UnseenCause::locked, true);
            if (wparam == WTS_SESSION_UNLOCK) causes_.set(UnseenCause::locked, false);
            break;
        case WM_POWERBROADCAST: {
            const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lparam);
            if (wparam != PBT_POWERSETTINGCHANGE || setting == nullptr ||
                !IsEqualGUID(setting->PowerSetting, GUID_CONSOLE_DISPLAY_STATE) ||
                setting->DataLength < sizeof(DWORD)) {
                return;
            }
            DWORD state = 0;
            std::memcpy(&state, setting->Data, sizeof state);
            causes_.set(UnseenCause::blanked, state == kDisplayOff);
            break;
        }
        default:
            return;
    }
    tell();
}

void CALLBACK UnseenWatch::foreground_changed(HWINEVENTHOOK hook, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    if (const auto watch = watches_by_hook().find(hook); watch != watches_by_hook().end()) {
        watch->second->look_for_screensaver();
    }
}

void UnseenWatch::look_for_screensaver() {
    if (causes_.set(UnseenCause::screensaver, screensaver_running())) tell();
}

void UnseenWatch::tell() {
    const bool seen = !hidden_ && !minimised_ && !causes_.unseen();
    if (seen == seen_) return;
    seen_ = seen;
    changed_(seen);
}

}  // namespace ixel::win32
