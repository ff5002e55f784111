// A window's page hidden while it cannot be seen: the watch on a top-level
// window follows its shown, hidden and minimised states and the session's
// lock and the display's state as Windows sends them to the window, and the
// page view puts the engine's controller visible or not (recorded by the
// fake runtime), also when told before the controller exists. On a display,
// the screensaver found at a change of the foreground window.
#include <gtest/gtest.h>
#include <windows.h>
#include <wtsapi32.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/unseen_watch.hpp"
#include "page_view_engine.hpp"

namespace ixel::win32 {
namespace {

UnseenWatch* watched = nullptr;

LRESULT CALLBACK watched_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (watched != nullptr) watched->hear(message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

// The display's state as Windows announces it: 0 off, 1 on, 2 dimmed.
void display_state(HWND window, DWORD state) {
    std::vector<unsigned char> notice(sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD));
    auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(notice.data());
    setting->PowerSetting = GUID_CONSOLE_DISPLAY_STATE;
    setting->DataLength = sizeof(DWORD);
    std::memcpy(setting->Data, &state, sizeof state);
    SendMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(setting));
}

void session(HWND window, WPARAM change) { SendMessageW(window, WM_WTSSESSION_CHANGE, change, 0); }

TEST(UnseenWatch, ThePageIsHiddenWhileItsWindowOrTheDesktopIsOutOfSight) {
    Engine engine;
    ASSERT_TRUE(engine.environment);
    const auto view = engine.page_view("ixel://localhost/bubble.html");
    const FakeViewRecord& record = *engine.fake.view;
    EXPECT_EQ(record.visible, -1) << "a view is visible until told otherwise";

    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = watched_window;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"IxelUnseenWatchTest";
    RegisterClassExW(&window_class);
    // Message-only: the tests run with no display, where Wine makes no
    // top-level window; it is shown, minimised and hidden all the same.
    const UniqueWindow window(CreateWindowExW(0, window_class.lpszClassName, L"watched", WS_OVERLAPPEDWINDOW, 0, 0,
                                              200, 100, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(window) << GetLastError();
    const HWND handle = window.get();

    std::vector<bool> told;
    UnseenWatch watch(handle, [&](bool seen) {
        told.push_back(seen);
        view->set_visible(seen);
    });
    watched = &watch;
    EXPECT_EQ(record.visible, 0) << "made hidden: the page is hidden at once";

    struct Step {
        std::string what;
        std::function<void()> act;
        int visible;
    };
    const Step steps[] = {
        {"shown", [&] { ShowWindow(handle, SW_SHOWNOACTIVATE); }, 1},
        {"session locked", [&] { session(handle, WTS_SESSION_LOCK); }, 0},
        {"display off while locked", [&] { display_state(handle, 0); }, 0},
        {"unlocked, the display still off", [&] { session(handle, WTS_SESSION_UNLOCK); }, 0},
        {"display on", [&] { display_state(handle, 1); }, 1},
        {"display dimmed: still seen", [&] { display_state(handle, 2); }, 1},
        {"a session change that is no lock", [&] { session(handle, WTS_SESSION_LOGON); }, 1},
        {"minimised", [&] { ShowWindow(handle, SW_MINIMIZE); }, 0},
        {"restored", [&] { ShowWindow(handle, SW_RESTORE); }, 1},
        {"hidden", [&] { ShowWindow(handle, SW_HIDE); }, 0},
        {"locked and unlocked while hidden",
         [&] {
             session(handle, WTS_SESSION_LOCK);
             session(handle, WTS_SESSION_UNLOCK);
         },
         0},
        {"shown again", [&] { ShowWindow(handle, SW_SHOWNOACTIVATE); }, 1},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(record.visible, step.visible) << step.what;
    }
    const std::vector<bool> changes{false, true, false, true, false, true, false, true};
    EXPECT_EQ(told, changes) << "told only when seen-or-not changes";
    watched = nullptr;
}

// The screensaver as Windows records it while one runs; the value before.
BOOL screensaver(BOOL running) {
    BOOL before = FALSE;
    SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &before, 0);
    EXPECT_TRUE(SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running, nullptr, 0)) << GetLastError();
    return before;
}

// The foreground's change as Windows announces it to window event hooks
// (Wine announces none for SetForegroundWindow, so the test does).
void foreground_is(HWND window) {
    SetForegroundWindow(window);
    NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, window, OBJID_WINDOW, CHILDID_SELF);
}

TEST(UnseenWatchOnDisplay, TheScreensaverHidesThePageUntilItEnds) {
    const auto top_level = [](const wchar_t* title) {
        return UniqueWindow(CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    };
    const UniqueWindow bubble = top_level(L"watched");
    const UniqueWindow other = top_level(L"other");
    ASSERT_TRUE(bubble && other) << GetLastError();
    std::vector<bool> told;
    UnseenWatch watch(bubble.get(), [&](bool seen) { told.push_back(seen); });

    const BOOL before = screensaver(TRUE);
    foreground_is(other.get());  // the screensaver's window takes the foreground
    pump_until([&] { return !told.empty(); });
    screensaver(FALSE);
    foreground_is(bubble.get());  // and gives it back when it ends
    pump_until([&] { return told.size() >= 2; });
    screensaver(before);
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

TEST(UnseenWatch, APageHiddenBeforeItsViewIsMadeStartsHidden) {
    Engine engine;
    ASSERT_TRUE(engine.environment);
    Heard heard;
    PageView view(*engine.environment, {engine.parent.get(), "ixel://localhost/bubble.html", true, {}, {}},
                  heard.ready());
    view.set_visible(false);
    pump_until([&] { return heard.outcome.has_value(); });
    ASSERT_TRUE(heard.outcome && *heard.outcome);
    EXPECT_EQ(engine.fake.view->visible, 0);
}

}  // namespace
}  // namespace ixel::win32
