#pragma once
// Whether a window's page can be seen on Windows: its window shown and not
// minimised, and none of the causes that keep the whole desktop out of sight
// holding (the session locked, the display switched off). The window is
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

    HWND window_;
    std::function<void(bool)> changed_;
    HPOWERNOTIFY display_notices_ = nullptr;
    bool session_notices_ = false;
    UnseenCauses causes_;
    bool hidden_ = false;
    bool minimised_ = false;
    bool seen_ = true;           // as last told
};

}  // namespace ixel::win32
