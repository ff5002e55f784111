/*
 * Checks how events from the dashboard turn into actions on the desktop. A test hands a raw
 * payload to the listener registered under an event's name; the listener decodes it as JSON if it
 * needs a value, acts through the App, and the FakeShell's log shows the result. A payload that
 * does not decode is dropped without a call. The decoders are also tested directly, since they
 * decide what gets through.
 */
#include "ixel/dashboard_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "ixel/settings.hpp"

namespace ixel {
namespace {

using namespace std::string_literals;

using testing::FakeShell;
using testing::FakeWindow;
using Calls = std::vector<std::string>;

// Compares the whole list, so adding, renaming or reordering a listener means updating this test.
TEST(DashboardListeners, SixEventsInInstallationOrder) {
    std::vector<std::string_view> names;
    for (const auto& listener : dashboard_listeners()) {
        names.push_back(listener.event);
        EXPECT_NE(listener.handle, nullptr);
    }
    EXPECT_EQ(names, (std::vector<std::string_view>{
                         "ixel-cmd-open-external", "ixel-cmd-set-state", "ixel-cmd-set-hud",
                         "ixel-cmd-minimize", "ixel-cmd-restore", "ixel-cmd-authed"}));
}

// An empty optional means the payload is refused, which differs from the empty string that a
// payload of two quotes decodes to.
struct StringCase {
    std::string payload;
    std::optional<std::string> decoded;
};

TEST(DashboardPayload, StringDecoding) {
    // The s suffix on the literals with a NUL keeps their full length. Without it the first would
    // be cut to a plain "idle" in quotes, a valid payload, and the case would fail.
    const std::vector<StringCase> cases{
        {R"("idle")", "idle"},
        {R"("")", ""},
        {" \t\r\n\"x\" \n", "x"},
        {R"("a\"b\\c\/d\u00e9\n")", "a\"b\\c/d\xc3\xa9\n"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {R"("https:\/\/example.org\/?q=\u0031")", "https://example.org/?q=1"},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"idle", std::nullopt},
        {"'idle'", std::nullopt},
        {"1", std::nullopt},
        {"null", std::nullopt},
        {"true", std::nullopt},
        {R"(["idle"])", std::nullopt},
        {R"({"state":"idle"})", std::nullopt},
        {R"("idle" "busy")", std::nullopt},
        {R"("idle",)", std::nullopt},
        {R"("idle"x)", std::nullopt},
        {R"("idle)", std::nullopt},
        {R"("bad\x")", std::nullopt},
        {"\"raw\nnewline\"", std::nullopt},
        {"\"bad utf8 \xff\"", std::nullopt},
        {"/* c */ \"idle\"", std::nullopt},
        {"\xef\xbb\xbf\"idle\"", std::nullopt},  // a byte-order mark is not white space
        // A raw NUL byte is not the end of the payload.
        {"\"idle\"\0junk"s, std::nullopt},
        {"\"id\0le\""s, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_string_payload(c.payload), c.decoded) << c.payload;
    }
}

struct BoolCase {
    std::string payload;
    std::optional<bool> decoded;
};

// Only the lower-case words true and false count, with optional white space around them. Numbers,
// null and quoted words are not converted, and a trailing NUL is refused like any other junk.
TEST(DashboardPayload, BooleanDecoding) {
    const std::vector<BoolCase> cases{
        {"true", true},   {"false", false},  {"  true\n", true}, {"\tfalse ", false},
        {R"("true")", std::nullopt}, {"1", std::nullopt},    {"0", std::nullopt},
        {"null", std::nullopt},      {"", std::nullopt},     {"True", std::nullopt},
        {"[true]", std::nullopt},    {"true true", std::nullopt}, {"truex", std::nullopt},
        {"tru", std::nullopt},       {"false\0junk"s, std::nullopt}, {"true\0"s, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_bool_payload(c.payload), c.decoded) << c.payload;
    }
}

using testing::kFullHd;

struct DashboardEventsTest : ::testing::Test {
    FakeShell shell;
    App app{shell};

    // The bubble's place and monitor matter to the table below, where showing the HUD is expected
    // to move it to 1532,754.
    void SetUp() override {
        FakeWindow bubble;
        bubble.position = Position{1800, 900};
        bubble.monitor = std::optional<Monitor>{kFullHd};
        shell.add(kBubble, bubble);
        shell.add(kPanel, FakeWindow{.visible = false});
        shell.add(kHud, FakeWindow{.visible = false});
    }

    // A name without a listener is passed over silently, so a mistyped event would satisfy a case
    // that expects no calls.
    void deliver(std::string_view event, std::string_view payload) {
        for (const auto& listener : dashboard_listeners()) {
            if (listener.event == event) listener.handle(app, payload);
        }
    }
};

struct EventCase {
    std::string_view event;
    std::string payload;
    Calls calls;
};

TEST_F(DashboardEventsTest, EachEventActsOrIsDropped) {
    const std::vector<EventCase> cases{
        {kOpenExternalEvent, R"("https:\/\/example.org\/a?b=\u0063")",
         {"open https://example.org/a?b=c"}},
        {kOpenExternalEvent, R"("HTTP://example.org")", {"open HTTP://example.org"}},
        {kOpenExternalEvent, R"("file:\/\/\/etc\/passwd")", {}},
        {kOpenExternalEvent, R"("/home/user/x.html")", {}},
        {kOpenExternalEvent, R"j("javascript:alert(1)")j", {}},
        {kOpenExternalEvent, R"({"url":"https://example.org"})", {}},
        {kSetStateEvent, R"("thinking")", {R"(emit ixel-state "thinking")"}},
        {kSetStateEvent, R"( "Not A State" )", {R"(emit ixel-state "Not A State")"}},
        {kSetStateEvent, R"("")", {R"(emit ixel-state "")"}},
        {kSetStateEvent, R"("q\"b\\")", {R"(emit ixel-state "q\"b\\")"}},
        {kSetStateEvent, "1", {}},
        {kSetStateEvent, "null", {}},
        {kSetHudEvent, "true", {"move hud 1532,754", "show hud"}},
        {kSetHudEvent, " false ", {"hide hud"}},
        {kSetHudEvent, R"("true")", {}},
        {kSetHudEvent, "1", {}},
        {kSetHudEvent, "null", {}},
    };
    for (const auto& c : cases) {
        // Only the log starts afresh; the windows are not rebuilt between these cases.
        shell.clear_log();
        deliver(c.event, c.payload);
        EXPECT_EQ(shell.calls(), c.calls) << c.event << " " << c.payload;
    }
}

TEST_F(DashboardEventsTest, PayloadOfWindowActionsIsIgnored) {
    for (std::string payload : {"", "null", "{}", "not json", R"("x")"}) {
        shell.clear_log();
        deliver(kMinimizeEvent, payload);
        deliver(kRestoreEvent, payload);
        // One log covers both events: the first entry comes from minimizing, the other three from
        // restoring.
        EXPECT_EQ(shell.calls(),
                  (Calls{"minimize panel", "unminimize panel", "show panel", "focus panel"}))
            << payload;
    }
}

// Restoring normally takes three steps; without a panel not even one of them may reach the log.
TEST_F(DashboardEventsTest, WindowActionsWithoutPanelDoNothing) {
    shell.remove(kPanel);
    deliver(kMinimizeEvent, "");
    deliver(kRestoreEvent, "");
    EXPECT_TRUE(shell.calls().empty());
}

TEST_F(DashboardEventsTest, AuthedTwiceWhateverThePayload) {
    deliver(kAuthedEvent, "");
    // A payload of false does not undo the sign-in: the event's arrival is what counts, and each
    // arrival emits the idle state.
    deliver(kAuthedEvent, "false");
    EXPECT_TRUE(app.flags.authenticated);
    EXPECT_EQ(shell.calls(), (Calls{R"(emit ixel-state "idle")", R"(emit ixel-state "idle")"}));
}

}  // namespace
}  // namespace ixel
