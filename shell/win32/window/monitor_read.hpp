#pragma once
// The monitor at a point, read from Windows: its full bounds in physical
// pixels and its scale (its effective DPI over 96), as the core's placement
// takes them.
#include <windows.h>

#include <optional>

#include "ixel/geometry.hpp"

namespace ixel::win32 {

// The monitor holding `point`, or the nearest one; nullopt when Windows
// knows none. The scale is 1 when the monitor's DPI cannot be read.
std::optional<Monitor> monitor_at(POINT point);

// The primary monitor's scale (the primary monitor holds the origin), 1 when
// unknown.
double primary_scale();

}  // namespace ixel::win32
