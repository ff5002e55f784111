#pragma once
// After the displays changed (a monitor added or removed, a resolution or a
// DPI changed), the HUD and the panel, when shown, go again where the core's
// placement puts them beside the bubble, on the bubble's monitor at its
// present scale. The bubble stays where it is.
#include "ixel/shell.hpp"

namespace ixel::win32 {

void place_again_beside_bubble(Shell& shell);

}  // namespace ixel::win32
