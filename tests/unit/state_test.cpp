/*
 * Checks the events that state changes send to the windows, using a fake shell that logs them.
 * State events need the bubble, while listen and mic events need the panel; a missing window drops
 * the event but not the change to the flags. The tests add only the windows they need, act through
 * the free functions on the shared app, and compare the logged events or their number.
 */
#include "ixel/state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fake_shell.hpp"
#include "ixel/settings.hpp"

namespace ixel {
namespace {

using testing::EmittedEvent;
using testing::FakeShell;

// The app works on this shell, so shell has to be declared first: members are built in order and
// destroyed in reverse.
struct StateTest : ::testing::Test {
    FakeShell shell;
    App app{shell};
};

struct EncodingCase {
    std::string state;
    std::string payload;
};

// Quotes, backslashes and control characters have to be escaped for the payload to be valid JSON.
// The NUL row passes its length of 8, since a string built from the bare literal would end after
// "nul".
TEST_F(StateTest, StateTextIsSentAsAJsonStringUnchecked) {
    shell.add(kBubble);
    const std::vector<EncodingCase> cases{
        {"idle", R"("idle")"},
        {"", R"("")"},
        {"Some Other Word", R"("Some Other Word")"},
        {"  padded ", R"("  padded ")"},
        {R"(say "hi" \o/)", R"("say \"hi\" \\o/")"},
        {"line\nbreak\ttab", R"("line\nbreak\ttab")"},
        {std::string("nul\0byte", 8), R"("nul\u0000byte")"},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
        // Bytes that are not UTF-8 text become U+FFFD instead of failing.
        {"bad\xff", "\"bad\xef\xbf\xbd\""},
    };
    for (const auto& c : cases) {
        shell.clear_log();
        set_ixel_state(app, c.state);
        EXPECT_EQ(shell.events(), (std::vector<EmittedEvent>{{"ixel-state", c.payload}}))
            << "state: " << c.state;
    }
}

// The panel alone does not count as a receiver of states, and "thinking" is dropped rather than
// held until a bubble appears.
TEST_F(StateTest, WithoutBubbleNothingIsSentAndNothingReplayedLater) {
    shell.add(kPanel);
    set_ixel_state(app, "thinking");
    EXPECT_TRUE(shell.events().empty());
    shell.add(kBubble);
    EXPECT_TRUE(shell.events().empty());
}

// The fake logs an event even when its broadcast fails, so the count of 2 shows that the first
// failure did not stop the second call.
TEST_F(StateTest, FailedBroadcastIsIgnored) {
    shell.add(kBubble);
    shell.add(kPanel);
    shell.set_broadcasts_fail(true);
    set_ixel_state(app, "idle");
    emit_listen(app, true);
    EXPECT_EQ(shell.events().size(), 2u);
}

// The first call has no window at all and the second only the bubble; both are dropped without an
// error.
TEST_F(StateTest, ListenIsGatedOnThePanel) {
    emit_listen(app, true);
    shell.add(kBubble);
    emit_listen(app, false);
    EXPECT_TRUE(shell.events().empty());

    shell.add(kPanel);
    emit_listen(app, true);
    emit_listen(app, false);
    EXPECT_EQ(shell.events(), (std::vector<EmittedEvent>{{"ixel-listen", "true"},
                                                         {"ixel-listen", "false"}}));
}

// The mic event comes before the state event, and both follow the new value of the flag: off sends
// "false" and "muted", on sends "true" and "idle".
TEST_F(StateTest, ToggleListeningTwiceWithPanel) {
    shell.add(kBubble);
    shell.add(kPanel);
    toggle_listening(app);
    EXPECT_FALSE(app.flags.listening_enabled);
    toggle_listening(app);
    EXPECT_TRUE(app.flags.listening_enabled);
    EXPECT_EQ(shell.events(), (std::vector<EmittedEvent>{{"ixel-mic", "false"},
                                                         {"ixel-state", R"("muted")"},
                                                         {"ixel-mic", "true"},
                                                         {"ixel-state", R"("idle")"}}));
}

TEST_F(StateTest, ToggleListeningWithoutPanelStillFlipsAndSetsState) {
    shell.add(kBubble);
    toggle_listening(app);
    EXPECT_FALSE(app.flags.listening_enabled);
    EXPECT_EQ(shell.events(), (std::vector<EmittedEvent>{{"ixel-state", R"("muted")"}}));
}

TEST_F(StateTest, StateIsSentWhileListeningIsPaused) {
    shell.add(kBubble);
    toggle_listening(app);
    shell.clear_log();
    set_ixel_state(app, "listening");
    EXPECT_EQ(shell.events(), (std::vector<EmittedEvent>{{"ixel-state", R"("listening")"}}));
    EXPECT_FALSE(app.flags.listening_enabled);
}

// A repeated report is not filtered out, even though the flag is already set.
TEST_F(StateTest, SignInReportSetsFlagAndIdleEachTime) {
    shell.add(kBubble);
    report_sign_in(app);
    report_sign_in(app);
    EXPECT_TRUE(app.flags.authenticated);
    EXPECT_EQ(shell.events(), (std::vector<EmittedEvent>{{"ixel-state", R"("idle")"},
                                                         {"ixel-state", R"("idle")"}}));
}

// Each pass sends three events, one per call, so 4 threads with 200 passes give 2400. A lower
// count would mean lost events; their order is left unchecked because the threads interleave
// freely.
TEST_F(StateTest, StateCanBeSetFromSeveralThreadsAtOnce) {
    shell.add(kBubble);
    shell.add(kPanel);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i) {
                set_ixel_state(app, "s" + std::to_string(t));
                report_sign_in(app);
                emit_listen(app, i % 2 == 0);
            }
        });
    }
    // Joining comes before the log is read, and destroying a thread that is still joinable would
    // end the program.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(shell.events().size(), std::size_t{kThreads * kPerThread * 3});
    EXPECT_TRUE(app.flags.authenticated);
}

}  // namespace
}  // namespace ixel
