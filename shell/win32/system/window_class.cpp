#include "system/window_class.hpp"

namespace ixel::win32 {

bool register_window_class(const wchar_t* name, WNDPROC procedure, ProgramIcons icons) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    window_class.hIcon = icons.big;
    window_class.hIconSm = icons.small;
    window_class.lpszClassName = name;
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace ixel::win32
