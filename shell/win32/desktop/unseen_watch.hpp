#pragma once
// Whether a window's page can be seen on Windows: its window shown and not
// minimised, and none of the causes that keep the whole desktop out of sight
// holding (the session locked, the display switched off, the screensaver
// running). The screensaver takes the foreground when it starts and gives
// it back when it ends, so it is looked for at each change of the
// foreground window, which the watch hears through a window event hook
// (no polling). A full-screen window does not hide the page here: the
// bubble is a topmost window and stays above it. The window is
// registered for the session's and the display's notices, which arrive as
// its own messages; its procedure hands them in with the window's other
// messages, and `changed` hears each change of seen-or-not (at once when
// the window is out of sight already).
#include <windows.h>

#include <functional>

#include "ixel/unseen.hpp"

namespace ixel::win32 {

class UnseenWatch {
public:
    UnseenWatch(HWND window, std::function<void(bool seen)> changed);
    ~UnseenWatch();
    UnseenWatch(const UnseenWatch&) = delete;
    UnseenWatch& operator=(const UnseenWatch&) = delete;

    // One of the window's messages; those that bear on sight are followed.
    void hear(UINT message, WPARAM wparam, LPARAM lparam);

private:
    void tell();
    static void CALLBACK foreground_changed(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                                            DWORD thread, DWORD time);
    void look_for_screensaver();

    HWND window_;
    std::function<void(bool)> changed_;
    HPOWERNOTIFY display_notices_ = nullptr;
    bool session_notices_ = false;
    HWINEVENTHOOK foreground_hook_ = nullptr;
    UnseenCauses causes_;
    bool hidden_ = false;
    bool minimised_ = false;
    bool seen_ = true;           // as last told
};

}  // namespace ixel::win32
