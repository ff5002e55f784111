#include "window/monitor_read.hpp"

#include <shellscalingapi.h>

#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

constexpr double kBaseDpi = 96.0;

}  // namespace

std::optional<Monitor> monitor_at(POINT point) {
    const HMONITOR handle = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (handle == nullptr || !GetMonitorInfoW(handle, &info)) return std::nullopt;
    UINT dpi_x = 0, dpi_y = 0;
    const bool dpi_read = SUCCEEDED(GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) && dpi_x != 0;
    const RECT& bounds = info.rcMonitor;
    return Monitor{
        .name = narrow(info.szDevice),
        .position = {bounds.left, bounds.top},
        .size = {static_cast<std::uint32_t>(bounds.right - bounds.left),
                 static_cast<std::uint32_t>(bounds.bottom - bounds.top)},
        .scale_factor = dpi_read ? dpi_x / kBaseDpi : 1.0,
    };
}

double primary_scale() {
    const auto primary = monitor_at(POINT{0, 0});
    return primary ? primary->scale_factor : 1.0;
}

}  // namespace ixel::win32
