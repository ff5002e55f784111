#pragma once
// The program's icon: the resource id under which the program's .rc file
// (app/program_icon.rc) holds app/icons/icon.ico, and its loading at the
// sizes Windows asks for at a DPI. Plain #define: windres reads this too.
#define IXEL_PROGRAM_ICON 1

#ifndef RC_INVOKED
#include <windows.h>

namespace ixel::win32 {

// The big (Alt+Tab) and small (title bar, taskbar) icons at `dpi`; null
// where the program holds no icon.
struct ProgramIcons {
    HICON big = nullptr;
    HICON small = nullptr;
};
ProgramIcons program_icons(UINT dpi);

}  // namespace ixel::win32
#endif
