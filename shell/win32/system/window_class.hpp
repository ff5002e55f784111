#pragma once
// The program's window classes: registered with the program's instance, an
// arrow cursor and their window procedure, on first use.
#include <windows.h>

namespace ixel::win32 {

// True once the class exists (registered now or before); false with
// GetLastError's reason otherwise.
bool register_window_class(const wchar_t* name, WNDPROC procedure);

}  // namespace ixel::win32
