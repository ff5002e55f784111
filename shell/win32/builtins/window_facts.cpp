// What the built-ins read of one window beyond the Shell, from its styles.
#include "builtins/builtin_platform.hpp"

#include <string>

#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

std::string title_of(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, title.data(), length + 1);
    title.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return narrow(title);
}

// Win32 has no fullscreen state: a window without a caption that covers
// its whole monitor is what programs make for it.
bool covers_its_monitor(HWND window, LONG_PTR style) {
    if ((style & WS_CAPTION) == WS_CAPTION || !IsWindowVisible(window)) return false;
    RECT frame{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetWindowRect(window, &frame) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), &monitor)) {
        return false;
    }
    return EqualRect(&frame, &monitor.rcMonitor) != FALSE;
}

}  // namespace

WindowFacts read_window_facts(HWND window) {
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    WindowFacts facts;
    facts.title = title_of(window);
    facts.fullscreen = covers_its_monitor(window, style);
    facts.focused = GetForegroundWindow() == window;
    facts.decorated = (style & WS_CAPTION) == WS_CAPTION;
    // The close button exists with the window menu, unless the class takes it away.
    facts.closable = (style & WS_SYSMENU) != 0 && (GetClassLongPtrW(window, GCL_STYLE) & CS_NOCLOSE) == 0;
    facts.enabled = IsWindowEnabled(window) != FALSE;
    facts.always_on_top = (extended & WS_EX_TOPMOST) != 0;
    return facts;
}

}  // namespace ixel::win32
