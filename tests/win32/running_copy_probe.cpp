// The running copy's side of single instance, for
// tests/windows/single-instance.sh: claims the application id as the
// program does (ixel::ask_running_copy), answers later launches through the
// Win32 desktop's activation window and prints "activated" for each launch
// that brings the panel up; a quit request prints "quit" and ends it, as the
// tray's quit ends the program. Prints "listening" once it answers. With the
// argument "frozen" it never pumps its messages, like a copy that hangs.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "desktop/running_copy.hpp"
#include "ixel/desktop.hpp"
#include "settings.hpp"

int main(int argc, char** argv) {
    const bool frozen = argc > 1 && std::strcmp(argv[1], "frozen") == 0;
    const auto id = ixel::app_settings().identifier;
    const auto running = ixel::ask_running_copy(id, ixel::CopyRequest::show_panel, ixel::kRunningCopyTimeout);
    if (running.found != ixel::RunningCopy::none) {
        std::fprintf(stderr, "the application id is taken already\n");
        return 1;
    }
    auto window = ixel::win32::ActivationWindow::open(id, [](ixel::CopyAction action) {
        std::printf(action == ixel::CopyAction::quit ? "quit\n" : "activated\n");
        std::fflush(stdout);
        if (action == ixel::CopyAction::quit) PostQuitMessage(0);
    });
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().message.c_str());
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    if (frozen) Sleep(INFINITE);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
