// Changes the display's resolution through Windows, for
// tests/windows/desktop.sh: Wine switches the X screen's mode and tells the
// program's windows with WM_DISPLAYCHANGE, as Windows does. Prints "changed"
// or the failure's code.
//
//   ixel_display_mode_probe.exe WIDTH HEIGHT
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(std::atoi(argv[1]));
    mode.dmPelsHeight = static_cast<DWORD>(std::atoi(argv[2]));
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const LONG result = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr);
    if (result != DISP_CHANGE_SUCCESSFUL) {
        std::printf("failed %ld\n", result);
        return 1;
    }
    std::printf("changed\n");
    return 0;
}
