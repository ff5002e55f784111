#include "page/composited_input.hpp"

#include <commctrl.h>
#include <windowsx.h>

namespace ixel::win32 {

using namespace webview2;

namespace {

// Which event kind each mouse message is, and what its wparam holds
// besides the keys: a button's press or release (the capture follows the
// buttons held), the wheel's turn, or an X button's.
enum class Extra { none, button, wheel, x_button };
struct MouseMessage {
    UINT message;
    COREWEBVIEW2_MOUSE_EVENT_KIND kind;
    Extra extra;
};
constexpr MouseMessage kMouseMessages[] = {
    {WM_MOUSEMOVE, COREWEBVIEW2_MOUSE_EVENT_KIND_MOVE, Extra::none},
    {WM_LBUTTONDOWN, COREWEBVIEW2_MOUSE_EVENT_KIND_LEFT_BUTTON_DOWN, Extra::button},
    {WM_LBUTTONUP, COREWEBVIEW2_MOUSE_EVENT_KIND_LEFT_BUTTON_UP, Extra::button},
    {WM_LBUTTONDBLCLK, COREWEBVIEW2_MOUSE_EVENT_KIND_LEFT_BUTTON_DOUBLE_CLICK, Extra::button},
    {WM_RBUTTONDOWN, COREWEBVIEW2_MOUSE_EVENT_KIND_RIGHT_BUTTON_DOWN, Extra::button},
    {WM_RBUTTONUP, COREWEBVIEW2_MOUSE_EVENT_KIND_RIGHT_BUTTON_UP, Extra::button},
    {WM_RBUTTONDBLCLK, COREWEBVIEW2_MOUSE_EVENT_KIND_RIGHT_BUTTON_DOUBLE_CLICK, Extra::button},
    {WM_MBUTTONDOWN, COREWEBVIEW2_MOUSE_EVENT_KIND_MIDDLE_BUTTON_DOWN, Extra::button},
    {WM_MBUTTONUP, COREWEBVIEW2_MOUSE_EVENT_KIND_MIDDLE_BUTTON_UP, Extra::button},
    {WM_MBUTTONDBLCLK, COREWEBVIEW2_MOUSE_EVENT_KIND_MIDDLE_BUTTON_DOUBLE_CLICK, Extra::button},
    {WM_XBUTTONDOWN, COREWEBVIEW2_MOUSE_EVENT_KIND_X_BUTTON_DOWN, Extra::x_button},
    {WM_XBUTTONUP, COREWEBVIEW2_MOUSE_EVENT_KIND_X_BUTTON_UP, Extra::x_button},
    {WM_XBUTTONDBLCLK, COREWEBVIEW2_MOUSE_EVENT_KIND_X_BUTTON_DOUBLE_CLICK, Extra::x_button},
    {WM_MOUSEWHEEL, COREWEBVIEW2_MOUSE_EVENT_KIND_WHEEL, Extra::wheel},
    {WM_MOUSEHWHEEL, COREWEBVIEW2_MOUSE_EVENT_KIND_HORIZONTAL_WHEEL, Extra::wheel},
};

// The buttons that keep the mouse while held.
constexpr WPARAM kButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_XBUTTON2;

constexpr UINT_PTR kSubclassId = 1;

}  // namespace

std::optional<MouseInput> mouse_input_of(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_MOUSELEAVE) {
        return MouseInput{COREWEBVIEW2_MOUSE_EVENT_KIND_LEAVE, COREWEBVIEW2_MOUSE_EVENT_VIRTUAL_KEYS_NONE, 0, {0, 0},
                          false};
    }
    for (const MouseMessage& known : kMouseMessages) {
        if (known.message != message) continue;
        POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        UINT32 data = 0;
        if (known.extra == Extra::wheel) {
            // The wheel's point is on the screen; its turn a signed amount.
            ScreenToClient(window, &point);
            data = static_cast<UINT32>(static_cast<INT32>(GET_WHEEL_DELTA_WPARAM(wparam)));
        } else if (known.extra == Extra::x_button) {
            data = GET_XBUTTON_WPARAM(wparam);
        }
        const auto keys = static_cast<COREWEBVIEW2_MOUSE_EVENT_VIRTUAL_KEYS>(GET_KEYSTATE_WPARAM(wparam));
        return MouseInput{known.kind, keys, data, point, known.extra == Extra::button || known.extra == Extra::x_button};
    }
    return std::nullopt;
}

CompositedInput::CompositedInput(HWND window, ICoreWebView2CompositionController* controller,
                                 Registrations& registrations)
    : window_(window), controller_(controller) {
    SetWindowSubclass(window_, forward, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    registrations.add(controller_, &ICoreWebView2CompositionController::add_CursorChanged,
                      &ICoreWebView2CompositionController::remove_CursorChanged,
                      [this](ICoreWebView2CompositionController* sender, IUnknown*) {
                          HCURSOR cursor = nullptr;
                          if (FAILED(sender->get_Cursor(&cursor))) return;
                          cursor_ = cursor;
                          // Shown at once while the mouse is over the view.
                          if (tracking_leave_ || GetCapture() == window_) SetCursor(cursor_);
                      });
}

CompositedInput::~CompositedInput() {
    RemoveWindowSubclass(window_, forward, kSubclassId);
    if (GetCapture() == window_) ReleaseCapture();
}

LRESULT CALLBACK CompositedInput::forward(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                          DWORD_PTR self) {
    if (reinterpret_cast<CompositedInput*>(self)->answer(message, wparam, lparam)) return 0;
    if (message == WM_SETCURSOR && LOWORD(lparam) == HTCLIENT) {
        if (const HCURSOR cursor = reinterpret_cast<CompositedInput*>(self)->cursor_) {
            SetCursor(cursor);
            return TRUE;
        }
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

bool CompositedInput::answer(UINT message, WPARAM wparam, LPARAM lparam) {
    const auto input = mouse_input_of(window_, message, wparam, lparam);
    if (!input) return false;
    if (message == WM_MOUSEMOVE && !tracking_leave_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
        tracking_leave_ = TrackMouseEvent(&track) != FALSE;
    } else if (message == WM_MOUSELEAVE) {
        tracking_leave_ = false;
    }
    // A drag that leaves the window still reaches the page.
    if (input->button) {
        if ((wparam & kButtons) != 0) {
            SetCapture(window_);
        } else if (GetCapture() == window_) {
            ReleaseCapture();
        }
    }
    controller_->SendMouseInput(input->kind, input->keys, input->data, input->point);
    return true;
}

}  // namespace ixel::win32
