#pragma once
// The desktop's own message-only window, made on the main thread: work
// handed in from another thread runs there (the caller waits for it), work
// posted runs there once the message loop comes to it, and the hot key's
// WM_HOTKEY arrives there.
//
// Any process of the same desktop can send this window a message, with any
// parameters. So a message only says "there is work waiting"; the work
// itself waits in a queue inside this process, and no message parameter is
// ever read as a pointer. A stray wake-up runs what is queued a little
// earlier, or nothing.
#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "ixel/result.hpp"
#include "system/unique_handles.hpp"

namespace ixel::win32 {

class MessageWindow {
public:
    static Result<MessageWindow> open();

    HWND handle() const { return state_->window.get(); }
    // Where each WM_HOTKEY's id goes.
    void on_hot_key(std::function<void(int id)> handler) { state_->hot_key = std::move(handler); }

    // Runs `work` on the main thread and returns its answer: at once on the
    // main thread, otherwise through the window, waiting until it has run.
    template <typename Work>
    auto run_on_main(Work&& work) const {
        using Answer = decltype(work());
        if (GetCurrentThreadId() == state_->main_thread) return work();
        if constexpr (std::is_void_v<Answer>) {
            send([&] { work(); });
        } else {
            std::optional<Answer> answer;
            send([&] { answer.emplace(work()); });
            return std::move(*answer);
        }
    }

    // Runs `work` on the main thread once its loop comes to it.
    void post(std::function<void()> work) const;

    struct State {
        UniqueWindow window;
        DWORD main_thread = 0;
        std::function<void(int id)> hot_key;
        // The work handed in and not yet run, oldest first.
        std::mutex queue_lock;
        std::deque<std::function<void()>> queue;

        void enqueue(std::function<void()> work);
        // Runs what is queued now, on the main thread.
        void run_queued();
    };

private:
    explicit MessageWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}
    void send(const std::function<void()>& work) const;
    std::unique_ptr<State> state_;
};

}  // namespace ixel::win32
