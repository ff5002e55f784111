/*
 * Sends commands by name through handle_command and compares both the reply and what the command
 * did to a recording FakeShell. The App is built on that shell, so a command's window steps,
 * opened URLs and emitted events end up in one ordered log that the tests read back. Tables drive
 * the replies, the rejected arguments and the hidden-panel states. State lives in the fixture and
 * outlasts a single case, so loops whose cases could disturb each other rebuild the windows and
 * clear the log first.
 */
#include "ixel/commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "ixel/settings.hpp"

namespace ixel {
namespace {

using nlohmann::json;
using testing::FakeShell;
using testing::FakeWindow;
using Calls = std::vector<std::string>;

using testing::kFullHd;

// Bubble shown at (1800, 900) on a full-HD monitor; panel and HUD hidden.
struct CommandsTest : ::testing::Test {
    FakeShell shell;
    // Built from shell, so it must stay declared after it: members are constructed in declaration
    // order.
    App app{shell};

    // Runs before each test, and two of the table tests call it again for each case to put back
    // windows that an earlier case changed or removed. It does not touch app.flags, so a loop that
    // depends on sign-in resets that itself.
    void SetUp() override {
        shell.add(kBubble, testing::bubble_window(Position{1800, 900}));
        shell.add(kPanel, FakeWindow{.visible = false});
        shell.add(kHud, FakeWindow{.visible = false});
    }

    // The name travels as a string_view, so its length counts and a NUL inside it is kept. Without
    // args the command gets an empty object, not null.
    CallReply call(std::string_view name, const json& args = json::object()) {
        return handle_command(app, name, args);
    }
};

// A reply of nullptr means JSON null. The calls must match exactly and in order; an empty list
// means the command succeeds without any step on the shell.
struct ReplyCase {
    const char* name;
    json args;
    json reply;
    Calls calls;
};

TEST_F(CommandsTest, EachCommandRepliesAndActs) {
    // The positions belong to the bubble at (1800, 900): the HUD lands at 1532,754, which is 268
    // left and 146 up, and the panel at 1492,188. A file or mailto URL is not an error for the
    // caller: the reply is still null, and only the open step is absent.
    const std::vector<ReplyCase> cases{
        {"show_login", json::object(), nullptr, {"show panel", "focus panel"}},
        {"set_hud_cmd", {{"visible", true}}, nullptr, {"move hud 1532,754", "show hud"}},
        {"set_hud_cmd", {{"visible", false}}, nullptr, {"hide hud"}},
        {"open_external",
         {{"url", "https://example.org/a/b?q=1&r=%20#frag"}},
         nullptr,
         {"open https://example.org/a/b?q=1&r=%20#frag"}},
        {"open_external", {{"url", "file:///etc/passwd"}}, nullptr, {}},
        {"open_external", {{"url", "mailto:a@b.c"}}, nullptr, {}},
        {"restore_panel", json::object(), nullptr,
         {"unminimize panel", "show panel", "focus panel"}},
        {"minimize_panel", json::object(), nullptr, {"minimize panel"}},
        {"is_panel_hidden", json::object(), true, {}},
        {"toggle_panel_cmd", json::object(), nullptr,
         {"move panel 1492,188", "hide bubble", "unminimize panel", "show panel", "focus panel",
          "emit ixel-listen false"}},
        {"set_ixel_state_cmd", {{"state", "thinking"}}, nullptr, {R"(emit ixel-state "thinking")"}},
        {"set_ixel_state_cmd", {{"state", ""}}, nullptr, {R"(emit ixel-state "")"}},
        {"notify_authenticated", json::object(), nullptr, {R"(emit ixel-state "idle")"}},
        // Members a command does not read are ignored.
        {"minimize_panel", {{"visible", "x"}}, nullptr, {"minimize panel"}},
        {"set_hud_cmd", {{"visible", false}, {"extra", 1}}, nullptr, {"hide hud"}},
    };
    for (const auto& c : cases) {
        // Cases change what later ones rely on: toggle_panel_cmd hides the bubble and shows the
        // panel, and notify_authenticated sets the flag that turns show_login into a no-op. The
        // log is cleared last, so it holds only this case's steps.
        SetUp();
        app.flags.authenticated = false;
        shell.clear_log();
        const CallReply reply = call(c.name, c.args);
        // ASSERT rather than EXPECT, because the next line reads the value, which a failed reply
        // does not have.
        ASSERT_TRUE(reply.ok()) << c.name << " " << c.args;
        EXPECT_EQ(reply.value(), c.reply) << c.name << " " << c.args;
        EXPECT_EQ(shell.calls(), c.calls) << c.name << " " << c.args;
    }
}

TEST_F(CommandsTest, CommandsWithoutArgumentsAcceptAnyArgumentValue) {
    // Null, an empty array and a number are not objects, so success shows that the command does
    // not look into its arguments. For set_hud_cmd the same null is rejected as a missing member.
    for (const json& args : {json(), json::array(), json(3)}) {
        EXPECT_TRUE(call("minimize_panel", args).ok()) << args;
    }
}

struct RejectionCase {
    const char* name;
    json args;
    std::string error;
};

// An absent member gives "missing, expected a ...", a present one of the wrong type just "expected
// a ...". A null member counts as present, while 'Visible' counts as absent because member names
// are case-sensitive. Nothing is converted: neither "true" nor 1 passes for a boolean.
TEST_F(CommandsTest, BadArgumentsAreRejectedBeforeAnyStep) {
    const std::vector<RejectionCase> cases{
        {"set_hud_cmd", json::object(),
         "invalid argument 'visible' for command 'set_hud_cmd': missing, expected a boolean"},
        {"set_hud_cmd", {{"visible", "true"}},
         "invalid argument 'visible' for command 'set_hud_cmd': expected a boolean"},
        {"set_hud_cmd", {{"visible", 1}},
         "invalid argument 'visible' for command 'set_hud_cmd': expected a boolean"},
        {"set_hud_cmd", {{"visible", nullptr}},
         "invalid argument 'visible' for command 'set_hud_cmd': expected a boolean"},
        {"set_hud_cmd", {{"Visible", true}},
         "invalid argument 'visible' for command 'set_hud_cmd': missing, expected a boolean"},
        {"set_hud_cmd", json(),
         "invalid argument 'visible' for command 'set_hud_cmd': missing, expected a boolean"},
        {"open_external", json::object(),
         "invalid argument 'url' for command 'open_external': missing, expected a string"},
        {"open_external", {{"url", json::array({"https://example.org"})}},
         "invalid argument 'url' for command 'open_external': expected a string"},
        {"set_ixel_state_cmd", {{"state", 5}},
         "invalid argument 'state' for command 'set_ixel_state_cmd': expected a string"},
        {"set_ixel_state_cmd", {{"state", nullptr}},
         "invalid argument 'state' for command 'set_ixel_state_cmd': expected a string"},
        {"set_ixel_state_cmd", json::object(),
         "invalid argument 'state' for command 'set_ixel_state_cmd': missing, expected a string"},
    };
    for (const auto& c : cases) {
        const CallReply reply = call(c.name, c.args);
        ASSERT_FALSE(reply.ok()) << c.name << " " << c.args;
        EXPECT_EQ(reply.error().message, c.error);
    }
    // The log is not cleared inside the loop, so this one check covers all the cases.
    EXPECT_TRUE(shell.calls().empty());
    EXPECT_EQ(shell.window(kHud).visible, false);
}

TEST_F(CommandsTest, NamesMatchExactly) {
    for (const char* name : {"Toggle_panel_cmd", "TOGGLE_PANEL_CMD", "toggle_panel", "toggle_panel_cmd ",
                             "", "show-login"}) {
        const CallReply reply = call(name);
        ASSERT_FALSE(reply.ok()) << name;
        EXPECT_EQ(reply.error().message, "unknown command: " + std::string(name));
    }
    // The length 11 takes in the NUL after the ten characters of show_login. A lookup that stopped
    // at the NUL would find the real command; here the name must be unknown and come back whole in
    // the message.
    EXPECT_EQ(call(std::string_view("show_login\0", 11)).error().message,
              "unknown command: " + std::string("show_login\0", 11));
    EXPECT_TRUE(shell.calls().empty());
}

TEST_F(CommandsTest, ShowLoginOnlyBeforeSignIn) {
    shell.window(kPanel).minimized = true;
    EXPECT_TRUE(call("show_login").ok());
    // It does not unminimize the panel.
    EXPECT_EQ(shell.calls(), (Calls{"show panel", "focus panel"}));
    EXPECT_TRUE(call("notify_authenticated").ok());
    // Drops the event emitted by notify_authenticated, so the log shows only what the second
    // show_login does: nothing, though it still replies with success.
    shell.clear_log();
    const CallReply reply = call("show_login");
    EXPECT_TRUE(reply.ok());
    EXPECT_EQ(reply.value(), nullptr);
    EXPECT_TRUE(shell.calls().empty());
}

TEST_F(CommandsTest, NotifyAuthenticatedTwice) {
    call("notify_authenticated");
    call("notify_authenticated");
    EXPECT_TRUE(app.flags.authenticated);
    // The second call is not swallowed: the flag stays set and the idle state is emitted again.
    EXPECT_EQ(shell.calls(), (Calls{R"(emit ixel-state "idle")", R"(emit ixel-state "idle")"}));
}

struct HiddenCase {
    bool panel_exists;
    std::optional<bool> visible;
    std::optional<bool> minimized;
    bool hidden;
};

// The panel counts as shown only if it exists, is known to be visible and is not known to be
// minimized. An unknown visibility therefore means hidden, while an unknown minimized state alone
// does not.
TEST_F(CommandsTest, IsPanelHiddenTable) {
    const std::vector<HiddenCase> cases{
        {false, true, false, true},
        {true, false, false, true},
        {true, true, true, true},
        {true, true, false, false},
        {true, false, true, true},
        {true, std::nullopt, false, true},
        {true, true, std::nullopt, false},
        {true, std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        // Brings back the panel that the first case removes; later cases need it to set their
        // facts.
        SetUp();
        if (c.panel_exists) {
            shell.window(kPanel).visible = c.visible;
            shell.window(kPanel).minimized = c.minimized;
        } else {
            shell.remove(kPanel);
        }
        shell.clear_log();
        const CallReply reply = call("is_panel_hidden");
        const auto what = ::testing::Message()
                          << "exists " << c.panel_exists << ", visible "
                          << (c.visible ? int(*c.visible) : -1) << ", minimized "
                          << (c.minimized ? int(*c.minimized) : -1);
        EXPECT_EQ(reply.value(), c.hidden) << what;
        if (c.panel_exists) {
            // Both questions are asked, in this order, even when an invisible panel has already
            // settled the answer.
            EXPECT_EQ(shell.queries(), (Calls{"is_visible panel", "is_minimized panel"})) << what;
        }
    }
}

TEST_F(CommandsTest, MissingWindowsStillReplySuccess) {
    shell.remove(kPanel);
    shell.remove(kHud);
    shell.remove(kBubble);
    // Walking command_names() covers a newly added command without an edit here, unless it
    // requires an argument, which must then be supplied below. The relative URL is one that is not
    // opened, as an opened one would break the empty-log check at the end.
    for (std::string_view name : command_names()) {
        json args = json::object();
        if (name == "set_hud_cmd") args["visible"] = true;
        if (name == "open_external") args["url"] = "relative/path";
        if (name == "set_ixel_state_cmd") args["state"] = "idle";
        const CallReply reply = call(name, args);
        EXPECT_TRUE(reply.ok()) << name;
        EXPECT_EQ(reply.value(), name == "is_panel_hidden" ? json(true) : json(nullptr)) << name;
    }
    // Holds for the emitting commands too: with all three windows gone, set_ixel_state_cmd and
    // notify_authenticated leave no entry.
    EXPECT_TRUE(shell.calls().empty());
}

}  // namespace
}  // namespace ixel
