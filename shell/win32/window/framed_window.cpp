#include "window/framed_window.hpp"

#include <optional>
#include <string>

#include "ixel/placement.hpp"
#include "system/program_icon.hpp"
#include "system/system_text.hpp"
#include "system/window_class.hpp"
#include "window/monitor_read.hpp"

namespace ixel::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"IxelFramedWindow";

DWORD style_for(const WindowSettings& settings) {
    if (!settings.decorations) return WS_POPUP;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (settings.resizable) style |= WS_THICKFRAME;
    if (settings.minimizable) style |= WS_MINIMIZEBOX;
    if (settings.maximizable) style |= WS_MAXIMIZEBOX;
    return style;
}

DWORD ex_style_for(const WindowSettings& settings) {
    DWORD style = 0;
    if (settings.always_on_top) style |= WS_EX_TOPMOST;
    if (settings.skip_taskbar) style |= WS_EX_TOOLWINDOW;
    if (!settings.focus) style |= WS_EX_NOACTIVATE;
    return style;
}

SIZE scaled(LogicalSize size, double scale) {
    return {scale_constant(size.width, scale), scale_constant(size.height, scale)};
}

}  // namespace

void set_window_icons(HWND window) {
    const ProgramIcons icons = program_icons(GetDpiForWindow(window));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.big));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.small));
}

SIZE outer_for_client(HWND window, SIZE client) {
    RECT rect{0, 0, client.cx, client.cy};
    AdjustWindowRectExForDpi(&rect, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), GetDpiForWindow(window));
    return {rect.right - rect.left, rect.bottom - rect.top};
}

std::optional<POINT> framed_minimum_size(HWND window, const WindowSettings& settings) {
    if (!settings.min_size) return std::nullopt;
    const SIZE outer = outer_for_client(window, scaled(*settings.min_size, window_scale(window)));
    return POINT{outer.cx, outer.cy};
}

Result<UniqueWindow> make_framed_window(const WindowSettings& settings, WNDPROC procedure) {
    // The class carries the icons at the system's DPI; each window gets
    // them again at its own (set_window_icons).
    if (!register_window_class(kWindowClass, procedure, program_icons(GetDpiForSystem()))) {
        return fail("cannot create the window '", settings.label, "': ", error_text(GetLastError()));
    }
    const double scale = primary_scale();
    const POINT position = settings.position ? POINT{scale_constant(settings.position->x, scale),
                                                     scale_constant(settings.position->y, scale)}
                                             : POINT{CW_USEDEFAULT, CW_USEDEFAULT};
    UniqueWindow window(CreateWindowExW(ex_style_for(settings), kWindowClass, wide(settings.title).c_str(),
                                        style_for(settings), position.x, position.y, 0, 0, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr));
    if (!window) return fail("cannot create the window '", settings.label, "': ", error_text(GetLastError()));
    const SIZE outer = outer_for_client(window.get(), scaled(settings.size, window_scale(window.get())));
    SetWindowPos(window.get(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    set_window_icons(window.get());
    if (!settings.closable) EnableMenuItem(GetSystemMenu(window.get(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    return window;
}

}  // namespace ixel::win32
