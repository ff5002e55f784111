#pragma once
// The monitors, read from Windows: their full bounds and work areas in
// physical pixels and their scale (their effective DPI over 96), as the
// core's placement and the pages take them.
#include <windows.h>

#include <optional>
#include <vector>

#include "ixel/geometry.hpp"

namespace ixel::win32 {

// The monitor behind `handle`; nullopt when Windows cannot say. The scale is
// 1 when the monitor's DPI cannot be read.
std::optional<MonitorDetails> monitor_details(HMONITOR handle);

// The monitor holding `point`, or the nearest one; nullopt when Windows
// knows none.
std::optional<Monitor> monitor_at(POINT point);

// Every monitor, in the system's order.
std::vector<MonitorDetails> all_monitors();

// The primary monitor's scale (the primary monitor holds the origin), 1 when
// unknown.
double primary_scale();

// A window's DPI over 96, 1 when unknown.
double window_scale(HWND window);

}  // namespace ixel::win32
