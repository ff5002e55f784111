#pragma once
// The web engine's setting for the whole process (ixel/engine_setting.hpp),
// the program's first action: it goes into the process environment before
// any web view or engine process exists, so every engine process (which
// inherits it) sees it, and replaces whatever the user's environment held.
#include "ixel/engine_setting.hpp"

namespace ixel {

// Sets the variable; a failure is fatal, with a report naming the variable,
// the value and the system's error.
void set_engine_setting();

}  // namespace ixel
