#pragma once
// The state preview: plays the bubble through the working states on a fixed
// schedule, on a thread of its own, so the user can see each look.
#include <array>
#include <chrono>
#include <functional>
#include <string_view>

#include "ixel/app.hpp"
#include "ixel/state.hpp"

namespace ixel {

struct PreviewStep {
    std::string_view state;
    std::chrono::milliseconds hold;  // zero: no wait, the run ends
};

inline constexpr std::array<PreviewStep, 4> kPreviewSchedule{{
    {kStateListening, std::chrono::milliseconds{1800}},
    {kStateThinking, std::chrono::milliseconds{1500}},
    {kStateSpeaking, std::chrono::milliseconds{2200}},
    {kStateIdle, std::chrono::milliseconds{0}},
}};

using Sleeper = std::function<void(std::chrono::milliseconds)>;

// Runs the schedule on the calling thread: each state, then its hold.
void run_preview(App& app, const Sleeper& sleep);

// Starts a detached thread that runs the schedule with real sleeps and returns
// at once. If the thread cannot be started, reports the cause on stderr and
// aborts. `app` must outlive the run (it lives for the whole process).
void start_preview(App& app);

}  // namespace ixel
