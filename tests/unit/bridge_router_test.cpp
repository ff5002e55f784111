// One page request from its text to its reply and the events it sends.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ixel/bridge_protocol.hpp"
#include "ixel/bridge_router.hpp"
#include "settings.hpp"

namespace ixel {
namespace {

using nlohmann::json;

// Built from the program's real settings on first use and kept for the whole run, so the tests
// check the grants that ship and not a copy of them. The dereference relies on those settings
// giving a valid table.
const AccessTable& table() {
    static const AccessTable t = *program_access_table(app_settings());
    return t;
}

// A caller as the router sees it. The access rules look at both window and origin, so the pages
// below can vary one while keeping the other.
struct Page {
    PageId id;
    const char* window;
    PageOrigin origin;
};

const Page kBubble{1, "bubble", PageOrigin::local()};
const Page kHud{2, "hud", PageOrigin::local()};
const Page kDashboard{3, "panel", page_origin_of(std::string(app_settings().dashboard_url))};
// Shares the window "panel" with kDashboard and differs in origin. Where the dashboard is allowed
// something and this page is not, the origin alone made the difference.
const Page kStranger{4, "panel", page_origin_of("https://evil.test/")};

// The names that reached the runners, in order. A refusal in the reply is not enough for these
// tests; the lists also show that nothing ran.
struct Calls {
    std::vector<std::string> commands;
    std::vector<std::string> operations;
};

class BridgeRouterTest : public testing::Test {
protected:
    RouteResult send(const Page& page, const json& request) { return send_text(page, request.dump()); }

    // Takes the raw text, for requests that a json object could not represent, such as malformed
    // ones.
    RouteResult send_text(const Page& page, std::string_view text) {
        return route_request(hub, table(), BridgeCaller{page.id, page.window, page.origin}, text, commands,
                             operations);
    }

    static json reply_of(const RouteResult& result) { return json::parse(result.reply); }

    // Gives "(ok)" for a success, so one string comparison covers both outcomes. A reply without
    // "ok" would also count as a success here; tests that care about the exact shape compare
    // reply_of instead.
    static std::string error_of(const RouteResult& result) {
        const auto reply = reply_of(result);
        return reply.value("ok", true) ? std::string("(ok)") : reply.value("error", std::string());
    }

    // Listens through the router as a page would and returns the listener's id. It doubles as a
    // check: a refused listen has no "value", so get throws and the test fails at once.
    ListenerId listen(const Page& page, const std::string& event, std::optional<std::string> target = {}) {
        json request{{"id", 1}, {"kind", "listen"}, {"event", event}};
        if (target) request["target"] = *target;
        return reply_of(send(page, request))["value"].get<ListenerId>();
    }

    EventHub hub;
    Calls calls;
    // One name for each way a command can end: a value, an exception, its own arguments back, or
    // an error. The name is recorded before the outcome is chosen, so the command that throws and
    // the unknown ones are recorded too.
    CommandRunner commands = [this](std::string_view name, const json& args) -> CallReply {
        calls.commands.emplace_back(name);
        if (name == "is_panel_hidden") return json(true);
        if (name == "explode") throw std::runtime_error("boom");
        if (name == "toggle_panel_cmd") return args;
        return Error{"unknown command: " + std::string(name)};
    };
    // Three outcomes that the router must keep apart: a value is a success, an Error carries the
    // operation's own message, and an empty optional means the host does not have the operation at
    // all.
    OperationRunner operations = [this](std::string_view operation, const json&) -> std::optional<CallReply> {
        calls.operations.emplace_back(operation);
        if (operation == "window.set_size") return json(nullptr);
        if (operation == "window.start_dragging") return Error{"no pointer button is down"};
        return std::nullopt;
    };
};

// The echoed arguments show that args reach the command unchanged. Command names are matched by
// exact case, and for a local page the runner, not the access table, refuses an unknown one, which
// is why the misspelt name still appears in the list of calls.
TEST_F(BridgeRouterTest, RunsHostCommandsForLocalPagesOnly) {
    auto result = send(kBubble, json{{"id", 5}, {"kind", "invoke"}, {"command", "toggle_panel_cmd"}, {"args", {{"a", 1}}}});
    EXPECT_EQ(reply_of(result), json({{"kind", "reply"}, {"id", 5}, {"ok", true}, {"value", {{"a", 1}}}}));
    EXPECT_EQ(reply_of(send(kHud, json{{"id", 6}, {"kind", "invoke"}, {"command", "is_panel_hidden"}}))["value"], true);
    EXPECT_EQ(error_of(send(kBubble, json{{"id", 7}, {"kind", "invoke"}, {"command", "Toggle_panel_cmd"}})),
              "unknown command: Toggle_panel_cmd");
    EXPECT_EQ(calls.commands, (std::vector<std::string>{"toggle_panel_cmd", "is_panel_hidden", "Toggle_panel_cmd"}));

    // The dashboard may call some window operations, as the next test shows, but host commands are
    // closed to both remote pages.
    for (const Page* remote : {&kDashboard, &kStranger}) {
        const auto refused = send(*remote, json{{"id", 8}, {"kind", "invoke"}, {"command", "open_external"}});
        EXPECT_EQ(reply_of(refused), json({{"kind", "reply"}, {"id", 8}, {"ok", false}, {"error", "not allowed: open_external"}}));
    }
    EXPECT_EQ(calls.commands.size(), 3u);  // nothing ran for the remote pages
}

// The message tells which stage stopped a call. "not allowed" comes from the access table before
// the runner is asked; "not supported" means that the table granted the operation, as with
// path.join, but the runner returned nothing. A name that does not exist is refused like one that
// is not granted.
TEST_F(BridgeRouterTest, RunsGrantedOperationsAndRefusesTheRest) {
    EXPECT_EQ(error_of(send(kBubble, json{{"id", 1}, {"kind", "call"}, {"operation", "window.set_size"}})), "(ok)");
    EXPECT_EQ(error_of(send(kDashboard, json{{"id", 1}, {"kind", "call"}, {"operation", "window.start_dragging"}})),
              "no pointer button is down");
    EXPECT_EQ(error_of(send(kDashboard, json{{"id", 1}, {"kind", "call"}, {"operation", "path.join"}})),
              "not supported: path.join");
    EXPECT_EQ(error_of(send(kDashboard, json{{"id", 1}, {"kind", "call"}, {"operation", "window.minimize"}})),
              "not allowed: window.minimize");
    EXPECT_EQ(error_of(send(kBubble, json{{"id", 1}, {"kind", "call"}, {"operation", "window.create"}})),
              "not allowed: window.create");
    EXPECT_EQ(error_of(send(kStranger, json{{"id", 1}, {"kind", "call"}, {"operation", "window.set_size"}})),
              "not allowed: window.set_size");
    EXPECT_EQ(error_of(send(kBubble, json{{"id", 1}, {"kind", "call"}, {"operation", "no.such_thing"}})),
              "not allowed: no.such_thing");
    // Just the three granted operations arrived, path.join among them although it failed. The five
    // refusals left no trace.
    EXPECT_EQ(calls.operations, (std::vector<std::string>{"window.set_size", "window.start_dragging", "path.join"}));

    // Listening has a request kind of its own. Asked for as an operation it gets a separate
    // message, not the "not allowed" of an operation that is missing from the table.
    const auto through_call = error_of(send(kBubble, json{{"id", 1}, {"kind", "call"}, {"operation", "event.listen"}}));
    EXPECT_TRUE(through_call.starts_with("not supported through call: event.listen")) << through_call;
}

// Sets up three listeners: the hud's without a target, the bubble's with its own window as target,
// and one of the host. The emit to "hud" must reach the first and the host but not the bubble. The
// emit without a target must reach all three, including the listener that named one.
TEST_F(BridgeRouterTest, EmitsToListenersAndHost) {
    const auto hud = listen(kHud, "ixel-hud");
    const auto bubble_own = listen(kBubble, "ixel-hud", "bubble");
    const auto host = hub.listen_host("ixel-hud");

    // The quotes in the payload check that it is encoded once as JSON inside the event message and
    // not pasted in as text.
    const json payload{{"user", "hi"}, {"reply", "\"quoted\""}};
    auto result = send(kDashboard, json{{"id", 9}, {"kind", "emit"}, {"event", "ixel-hud"}, {"target", "hud"},
                                        {"payload", payload}});
    EXPECT_EQ(reply_of(result), json({{"kind", "reply"}, {"id", 9}, {"ok", true}, {"value", nullptr}}));
    EXPECT_EQ(result.events.pages, (std::vector{PageEventMessage{kHud.id, encode_event(hud, "ixel-hud", payload)}}));
    EXPECT_EQ(result.events.host, (std::vector{HostEventCall{host, "ixel-hud", payload}}));

    result = send(kDashboard, json{{"id", 10}, {"kind", "emit"}, {"event", "ixel-hud"}});
    // The vectors are compared in order. The hud listened first and is expected first although its
    // page id is 2 and the bubble's is 1, so the order is not that of the page ids.
    EXPECT_EQ(result.events.pages, (std::vector{PageEventMessage{kHud.id, encode_event(hud, "ixel-hud", nullptr)},
                                               PageEventMessage{kBubble.id, encode_event(bubble_own, "ixel-hud", nullptr)}}));
    EXPECT_EQ(result.events.host, (std::vector{HostEventCall{host, "ixel-hud", nullptr}}));
}

// Both events have a listener before the emits, so empty lists can only mean that the refusal
// stopped them, not that nobody was listening.
TEST_F(BridgeRouterTest, RefusedEmitsSendNothing) {
    listen(kHud, "ixel-hud");
    hub.listen_host("ixel-cmd-open-external");
    for (const json& request : {json{{"id", 1}, {"kind", "emit"}, {"event", "ixel-hud"}},
                                json{{"id", 1}, {"kind", "emit"}, {"event", "ixel-cmd-open-external"}, {"payload", "x"}}}) {
        const auto result = send(kStranger, request);
        EXPECT_EQ(error_of(result), "not allowed: event.emit");
        EXPECT_TRUE(result.events.pages.empty());
        EXPECT_TRUE(result.events.host.empty());
    }
    // With a target, the same kind of request is checked as a different operation, event.emit_to.
    // A grant for one of the two does not cover the other.
    EXPECT_EQ(error_of(send(kStranger, json{{"id", 1}, {"kind", "emit"}, {"event", "ixel-hud"}, {"target", "hud"}})),
              "not allowed: event.emit_to");
    EXPECT_EQ(error_of(send(kStranger, json{{"id", 1}, {"kind", "listen"}, {"event", "ixel-state"}})),
              "not allowed: event.listen");
    EXPECT_EQ(error_of(send(kStranger, json{{"id", 1}, {"kind", "unlisten"}, {"event", "ixel-state"}, {"listener", 1}})),
              "not allowed: event.unlisten");
    // The refused listen must not have registered anything before it was turned down.
    EXPECT_EQ(hub.listener_count(kStranger.id), 0u);
}

TEST_F(BridgeRouterTest, ListenAnswersTheListenerAndUnlistenStopsIt) {
    const auto listener = listen(kDashboard, "ixel-listen");
    EXPECT_EQ(fan_out(hub, "ixel-listen", std::nullopt, true).pages.size(), 1u);
    // Another page cannot remove it; removing twice is fine.
    const json unlisten{{"id", 2}, {"kind", "unlisten"}, {"event", "ixel-listen"}, {"listener", listener}};
    // The bubble gets a success although nothing was removed. The reply therefore does not tell a
    // page whether a listener id belongs to someone else; the count after it shows that the
    // dashboard's listener is still there.
    EXPECT_EQ(error_of(send(kBubble, unlisten)), "(ok)");
    EXPECT_EQ(fan_out(hub, "ixel-listen", std::nullopt, true).pages.size(), 1u);
    EXPECT_EQ(error_of(send(kDashboard, unlisten)), "(ok)");
    EXPECT_EQ(error_of(send(kDashboard, unlisten)), "(ok)");
    EXPECT_TRUE(fan_out(hub, "ixel-listen", std::nullopt, true).pages.empty());
}

// The page is chosen by its id here, not by a target name. The dashboard's listener and the host's
// wait for the same event and must both be left out.
TEST_F(BridgeRouterTest, AnEventForOnePageReachesOnlyThatPagesListeners) {
    listen(kDashboard, "ixel-listen");
    listen(kBubble, "ixel-listen");
    hub.listen_host("ixel-listen");
    const EventFanOut out = fan_out_to_page(hub, kBubble.id, "ixel-listen", true);
    ASSERT_EQ(out.pages.size(), 1u);
    EXPECT_EQ(out.pages[0].page, kBubble.id);
    EXPECT_TRUE(out.host.empty());
}

// The loop proves that the full number fits, since the helper throws on a refused listen. The next
// request is sent without the helper so that its error can be read.
TEST_F(BridgeRouterTest, RefusesAListenBeyondTheCap) {
    for (std::size_t i = 0; i < kMaxListenersPerPage; ++i) listen(kDashboard, "ixel-state");
    const auto error = error_of(send(kDashboard, json{{"id", 1}, {"kind", "listen"}, {"event", "ixel-state"}}));
    EXPECT_TRUE(error.starts_with("too many listeners")) << error;
}

// One emit of a payload near the request limit to a page's 1024 listeners
// would build gigabytes of messages at once: the emit is refused whole when
// its copies together pass the bound, and sent when they stay within it.
TEST_F(BridgeRouterTest, AnEventsCopiesTogetherStayWithinTheFanOutBound) {
    const std::string big(std::size_t{3} << 20, 'x');  // 3 MiB: 22 copies pass 64 MiB, 21 do not
    const auto emit = [&] {
        return send(kDashboard, json{{"id", 5}, {"kind", "emit"}, {"event", "ixel-hud"}, {"payload", big}});
    };
    // 21 copies of 3 MiB are 63 MiB, just inside the bound.
    for (int i = 0; i < 21; ++i) listen(kHud, "ixel-hud");
    auto sent = emit();
    EXPECT_EQ(error_of(sent), "(ok)");
    EXPECT_EQ(sent.events.pages.size(), 21u);

    hub.listen_host("ixel-hud");  // a host listener's copy counts too
    const auto refused = emit();
    // The size in the message is that of the payload as JSON text: 3145728 characters plus the two
    // quotes around the string, 3145730 bytes. The 22 copies are the 21 page listeners and the one
    // of the host.
    EXPECT_EQ(error_of(refused),
              "the event ixel-hud would send 22 copies of " + std::to_string(big.size() + 2) + " bytes, more than 64 MiB at once");
    EXPECT_TRUE(refused.events.pages.empty());
    EXPECT_TRUE(refused.events.host.empty());

    // The host's own event to one page counts that page's listeners only.
    for (int i = 0; i < 40; ++i) listen(kBubble, "ixel-hud");
    // By now 62 listeners wait for the event: 21 of the hud, 40 of the bubble and one of the host.
    // Sent to the hud alone it still makes 21 copies and passes; sent to all it is refused.
    EXPECT_EQ(fan_out_to_page(hub, kHud.id, "ixel-hud", big).pages.size(), 21u);
    EXPECT_FALSE(fan_out(hub, "ixel-hud", std::nullopt, big).refused.empty());
}

// A request must never go unanswered, whatever goes wrong. The cases fail in decoding, with and
// without a readable id, and inside a command, whose exception has to become a reply instead of
// leaving the router. In the last text the bad byte makes the whole request unreadable, so its id
// 5 is not reported.
TEST_F(BridgeRouterTest, EveryRequestGetsOneReply) {
    struct Case {
        std::string text;
        json id;
        std::string error_start;
    };
    const std::vector<Case> cases{
        {"not json", nullptr, "invalid request: "},
        {"{\"id\":3,\"kind\":\"nope\"}", 3, "invalid request: unknown kind"},
        {"{\"id\":4,\"kind\":\"invoke\",\"command\":\"explode\"}", 4, "internal error: boom"},
        {"{\"id\":5,\"kind\":\"emit\",\"event\":\"\xff\"}", nullptr, "invalid request: "},
    };
    for (const auto& c : cases) {
        const auto reply = reply_of(send_text(kBubble, c.text));
        EXPECT_EQ(reply["kind"], "reply");
        EXPECT_EQ(reply["id"], c.id) << c.text;
        EXPECT_EQ(reply["ok"], false);
        const auto error = reply["error"].get<std::string>();
        EXPECT_TRUE(error.starts_with(c.error_start)) << error;
    }
}

// A router without runners must answer and not call an empty function. It behaves like one whose
// runners know nothing: commands are unknown, and granted operations are not supported.
TEST_F(BridgeRouterTest, WorksWithoutRunners) {
    commands = nullptr;
    operations = nullptr;
    EXPECT_EQ(error_of(send(kBubble, json{{"id", 1}, {"kind", "invoke"}, {"command", "toggle_panel_cmd"}})),
              "unknown command: toggle_panel_cmd");
    EXPECT_EQ(error_of(send(kBubble, json{{"id", 1}, {"kind", "call"}, {"operation", "window.set_size"}})),
              "not supported: window.set_size");
}

}  // namespace
}  // namespace ixel
