#pragma once
// Runs work on the GTK main loop from any thread.
#include <functional>
#include <future>
#include <type_traits>

namespace ixel::gtk {

bool on_main_thread();

// On the main thread runs `work` at once; from another thread queues it on
// the main loop and returns. Work queued from one thread keeps its order.
void post_to_main(std::function<void()> work);

// Runs `work` on the main loop and waits for its result; runs it directly
// when already on the main thread.
template <typename F>
auto run_on_main(F&& work) -> std::invoke_result_t<F&> {
    using Result = std::invoke_result_t<F&>;
    if (on_main_thread()) return work();
    std::packaged_task<Result()> task(std::forward<F>(work));
    auto result = task.get_future();
    post_to_main([&task] { task(); });
    return result.get();
}

}  // namespace ixel::gtk
