#pragma once
// The program's window classes: registered with the program's instance, an
// arrow cursor, their window procedure and, for the windows the taskbar and
// Alt+Tab show, the program's icons, on first use.
#include <windows.h>

#include "system/program_icon.hpp"

namespace ixel::win32 {

// True once the class exists (registered now or before); false with
// GetLastError's reason otherwise.
bool register_window_class(const wchar_t* name, WNDPROC procedure, ProgramIcons icons = {});

}  // namespace ixel::win32
