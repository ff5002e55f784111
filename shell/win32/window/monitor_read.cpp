#include "window/monitor_read.hpp"

#include <shellscalingapi.h>

#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

constexpr double kBaseDpi = 96.0;

Position top_left(const RECT& rect) { return {rect.left, rect.top}; }
Size size_of(const RECT& rect) {
    return {static_cast<std::uint32_t>(rect.right - rect.left), static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

BOOL CALLBACK collect(HMONITOR handle, HDC, LPRECT, LPARAM list) {
    if (auto details = monitor_details(handle)) {
        reinterpret_cast<std::vector<MonitorDetails>*>(list)->push_back(std::move(*details));
    }
    return TRUE;
}

}  // namespace

std::optional<MonitorDetails> monitor_details(HMONITOR handle) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (handle == nullptr || !GetMonitorInfoW(handle, &info)) return std::nullopt;
    UINT dpi_x = 0, dpi_y = 0;
    const bool dpi_read = SUCCEEDED(GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) && dpi_x != 0;
    return MonitorDetails{
        .monitor =
            Monitor{
                .name = narrow(info.szDevice),
                .position = top_left(info.rcMonitor),
                .size = size_of(info.rcMonitor),
                .scale_factor = dpi_read ? dpi_x / kBaseDpi : 1.0,
            },
        .manufacturer = {},
        .work_position = top_left(info.rcWork),
        .work_size = size_of(info.rcWork),
    };
}

std::optional<Monitor> monitor_at(POINT point) {
    auto details = monitor_details(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST));
    if (!details) return std::nullopt;
    return std::move(details->monitor);
}

std::vector<MonitorDetails> all_monitors() {
    std::vector<MonitorDetails> list;
    EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&list));
    return list;
}

double primary_scale() {
    const auto primary = monitor_at(POINT{0, 0});
    return primary ? primary->scale_factor : 1.0;
}

double window_scale(HWND window) {
    const UINT dpi = GetDpiForWindow(window);
    return dpi != 0 ? dpi / kBaseDpi : 1.0;
}

}  // namespace ixel::win32
