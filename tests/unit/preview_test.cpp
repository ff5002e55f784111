/*
 * Checks the preview run, which sends a fixed series of states to the bubble with a wait after
 * each one but the last. Two tests pass their own wait function, so they run without delay; the
 * third starts a real run on a background thread and polls for its first event.
 */
#include "ixel/preview.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fake_shell.hpp"
#include "ixel/settings.hpp"

namespace ixel {
namespace {

using testing::FakeShell;
using Calls = std::vector<std::string>;

TEST(Preview, StatesAndWaitsInOrder) {
    FakeShell shell;
    shell.add(kBubble);
    App app{shell};
    app.flags.listening_enabled = false;  // a paused switch does not matter

    Calls timeline;
    // Each wait first moves the calls logged so far into the timeline, so emits and sleeps end up
    // in one list in their true order.
    run_preview(app, [&](std::chrono::milliseconds ms) {
        for (const auto& call : shell.calls()) timeline.push_back(call);
        shell.clear_log();
        timeline.push_back("sleep " + std::to_string(ms.count()));
    });
    // The closing "idle" has no wait after it, so it is still in the log here.
    for (const auto& call : shell.calls()) timeline.push_back(call);

    EXPECT_EQ(timeline, (Calls{R"(emit ixel-state "listening")", "sleep 1800",
                               R"(emit ixel-state "thinking")", "sleep 1500",
                               R"(emit ixel-state "speaking")", "sleep 2200",
                               R"(emit ixel-state "idle")"}));
    EXPECT_FALSE(app.flags.listening_enabled);
}

TEST(Preview, RunsToTheEndWithoutABubble) {
    FakeShell shell;
    App app{shell};
    int sleeps = 0;
    run_preview(app, [&](std::chrono::milliseconds) { ++sleeps; });
    EXPECT_EQ(sleeps, 3);
    EXPECT_TRUE(shell.calls().empty());
}

TEST(Preview, StartReturnsAtOnceAndRunsOnItsOwnThread) {
    // The run outlives the test, so its shell and handle are never destroyed
    // (static pointers keep them reachable for leak checkers).
    static FakeShell* const shell = new FakeShell;
    static App* const app = new App{*shell};
    shell->add(kBubble);
    const auto started = std::chrono::steady_clock::now();
    start_preview(*app);
    // The first wait alone is 1800 ms, so a start that ran the preview on the calling thread would
    // miss this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds{1000});
    while (shell->events().empty() &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds{5}) {
        std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
    // ASSERT ends the test here if the polling ran out, because front() on an empty vector is
    // undefined.
    ASSERT_FALSE(shell->events().empty());
    EXPECT_EQ(shell->events().front().payload, R"("listening")");
}

}  // namespace
}  // namespace ixel
