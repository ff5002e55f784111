#include "window/composited_window.hpp"

#include "system/system_text.hpp"
#include "system/window_class.hpp"
#include "window/layered_window.hpp"

namespace ixel::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"IxelCompositedWindow";

}  // namespace

Result<UniqueWindow> make_composited_window(const CompositedWindow& window) {
    if (!register_window_class(kWindowClass, DefWindowProcW)) return windows_error(window.title, "RegisterClassExW");
    const DWORD ex_style = WS_EX_NOREDIRECTIONBITMAP | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE |
                           (window.click_through ? WS_EX_LAYERED | WS_EX_TRANSPARENT : 0);
    UniqueWindow handle(CreateWindowExW(ex_style, kWindowClass, wide(window.title).c_str(), WS_POPUP,
                                        window.position.x, window.position.y, window.size.cx, window.size.cy,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!handle) return windows_error(window.title, "CreateWindowExW");
    // A layered window shows only once its opacity is set: fully opaque, the
    // composition's own alpha decides what shows.
    if (window.click_through && !SetLayeredWindowAttributes(handle.get(), 0, 255, LWA_ALPHA)) {
        return windows_error(window.title, "SetLayeredWindowAttributes");
    }
    if (window.shown) ShowWindow(handle.get(), SW_SHOWNOACTIVATE);
    return handle;
}

}  // namespace ixel::win32
