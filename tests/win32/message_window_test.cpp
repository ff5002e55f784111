// The desktop's message window: work handed in from another thread runs on
// the main thread, posted work runs from the loop, and a message sent by
// anyone else (any process of the desktop can send one, with any
// parameters) runs nothing of its own and is never read as a pointer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fake_runtime_access.hpp"
#include "system/message_window.hpp"

namespace ixel::win32 {
namespace {

TEST(MessageWindow, WorkRunsOnTheMainThreadInOrder) {
    auto window = MessageWindow::open();
    ASSERT_TRUE(window) << window.error().message;
    const DWORD main_thread = GetCurrentThreadId();
    std::vector<int> ran;
    window->post([&] { ran.push_back(1); });
    window->post([&] { ran.push_back(2); });
    DWORD ran_on = 0;
    int answer = 0;
    std::atomic<bool> answered{false};
    std::thread other([&] {
        answer = window->run_on_main([&] {
            ran_on = GetCurrentThreadId();
            ran.push_back(3);
            return 42;
        });
        answered = true;
    });
    pump_until([&] { return answered.load(); });
    other.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(ran_on, main_thread);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3})) << "queued first, run first";
}

TEST(MessageWindow, AStrangersMessageRunsNothing) {
    auto window = MessageWindow::open();
    ASSERT_TRUE(window) << window.error().message;
    // Every message of the application's range, with parameters that would
    // be a wild pointer if one were read as such: nothing runs, nothing
    // breaks.
    const LPARAM wild = static_cast<LPARAM>(0x41414141);
    for (UINT message = WM_APP; message < WM_APP + 64; ++message) {
        SendMessageW(window->handle(), message, static_cast<WPARAM>(wild), wild);
        PostMessageW(window->handle(), message, static_cast<WPARAM>(wild), wild);
    }
    int ran = 0;  // posted after the stranger's, so run after them
    window->post([&] { ++ran; });
    pump_until([&] { return ran > 0; });
    EXPECT_EQ(ran, 1) << "and the window still works";
}

}  // namespace
}  // namespace ixel::win32
