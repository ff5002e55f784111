#pragma once
// The mouse of a window whose page view is drawn by DirectComposition: the
// engine sees no window of its own there, so the window hands it each mouse
// message (the kind, the buttons and keys held, the wheel's turn or the X
// button, the point in the view), asks to hear when the mouse leaves, keeps
// the mouse while a button is held, and shows the cursor the engine asks
// for.
#include <windows.h>

#include <optional>

#include "webview2/com_object.hpp"
#include "webview2/event_handler.hpp"

namespace ixel::win32 {

struct MouseInput {
    webview2::COREWEBVIEW2_MOUSE_EVENT_KIND kind;
    webview2::COREWEBVIEW2_MOUSE_EVENT_VIRTUAL_KEYS keys;
    UINT32 data;  // the wheel's turn, or which X button
    POINT point;  // in the window's client area, which the view fills
    bool button;  // a button pressed or released
};

// The input a window message stands for; nothing for other messages.
std::optional<MouseInput> mouse_input_of(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Forwards `window`'s mouse to `controller` and shows its cursor, until it
// goes. Both must outlive it; `registrations` keeps the cursor handler.
class CompositedInput {
public:
    CompositedInput(HWND window, webview2::ICoreWebView2CompositionController* controller,
                    webview2::Registrations& registrations);
    ~CompositedInput();
    CompositedInput(const CompositedInput&) = delete;
    CompositedInput& operator=(const CompositedInput&) = delete;

private:
    static LRESULT CALLBACK forward(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                    DWORD_PTR self);
    bool answer(UINT message, WPARAM wparam, LPARAM lparam);

    HWND window_;
    webview2::ICoreWebView2CompositionController* controller_;
    HCURSOR cursor_ = nullptr;  // the engine's, once it has said
    bool tracking_leave_ = false;
};

}  // namespace ixel::win32
