/*
 * Walks the bubble through a fixed schedule of states, with the waiting done by a sleep function
 * the caller supplies or, in start_preview, on a detached thread.
 */
#include "ixel/preview.hpp"

#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "ixel/state.hpp"
#include "ixel/warning.hpp"

namespace ixel {

void run_preview(App& app, const Sleeper& sleep) {
    for (const PreviewStep& step : kPreviewSchedule) {
        set_ixel_state(app, step.state);
        if (step.hold.count() > 0) sleep(step.hold);
    }
}

void start_preview(App& app) {
    try {
        // The detached thread holds app by reference and is never joined, so app must outlive the
        // schedule.
        std::thread([&app] {
            run_preview(app, [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); });
        }).detach();
    } catch (const std::system_error& e) {
        warn(std::string("unable to start the state preview thread: ") + e.what());
        std::abort();
    }
}

}  // namespace ixel
