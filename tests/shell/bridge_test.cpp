// The host bridge in real web views: pages call `window.ixel`, the bridge
// establishes the caller from the engine (window of the view, URL of the top
// frame), decides access, answers every request and routes events. Needs an
// X display (hidden windows only); skips without one.
#include "web/bridge.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge_scripts.hpp"
#include "glib/gobject_ptr.hpp"
#include "window/window_table.hpp"
#include "ixel/access.hpp"
#include "ixel/builtin_operations.hpp"

namespace ixel::gtk {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr char kDashboardUrl[] = "https://ixel.velmor.com/dashboard";

const std::array<std::uint8_t, kWindowIconBytes> kNoIcon{};

// Starts on about:blank and stays hidden, so creating the windows fetches nothing and shows
// nothing; the tests put their pages in later through Harness::load().
WindowSettings hidden_window(std::string_view label) {
    return WindowSettings{
        .label = label,
        .page = {PageSource::Kind::remote, "about:blank"},
        .title = "test",
        .size = {200, 200},
        .position = std::nullopt,
        .min_size = std::nullopt,
        .created_at_start = true,
        .visible = false,
        .decorations = true,
        .transparent = false,
        .shadow = false,
        .always_on_top = false,
        .skip_taskbar = true,
        .resizable = true,
        .minimizable = true,
        .maximizable = true,
        .closable = true,
        .focus = false,
        .first_frame = std::nullopt,
    };
}

const AppSettings& test_settings() {
    // A function-local static gives one object that lives until the program ends, so the reference
    // handed to the window table and to the tests stays valid.
    static const AppSettings settings{
        .product_name = "Ixel",
        .version = "0.1.0",
        .semantic_version = {0, 1, 0},
        .identifier = "test.ixel",
        .package_name = "ixel-bridge-test",
        .package_description = "test",
        .company_name = "test",
        .windows = {hidden_window(kBubble), hidden_window(kPanel), hidden_window(kHud)},
        .window_icon = kNoIcon,
        .icon_set = {},
        .frontend_dir = "",
        .dev_server = "",
        .dashboard_url = kDashboardUrl,
        .host_bridge = true,
    };
    return settings;
}

// Gives the same grants to each operation marked as granted and leaves the others out of the
// table. An operation without an entry is refused, as the tests see with window.minimize.
// Dereferencing the grants relies on kDashboardUrl being an address that program_grants accepts.
AccessTable test_access_table() {
    AccessTable table;
    const auto grants = *program_grants(kDashboardUrl, false);
    for (const auto& operation : builtin_operations()) {
        if (operation.granted) table.emplace(std::string(operation.id), grants);
    }
    return table;
}

// Iterates the main loop until `done` or a timeout; false on timeout.
template <typename Done>
bool pump_until(Done done, std::chrono::milliseconds timeout = 15s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so one that already holds succeeds without an
    // iteration. The iteration does not block; a blocking one could sleep past the deadline when
    // no event arrives.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

// Runs an async function body in the page's own world and answers its
// result as JSON text, or "error: <message>" when it throws.
std::string run_in(WebKitWebView* view, const std::string& body) {
    struct State {
        bool done = false;
        std::string result;
    } state;
    // The inner async function lets a body use both await and return. Its result is turned into
    // JSON text, so a returned string comes back with its quotes: "return 'stopped'" yields
    // "\"stopped\"".
    const std::string wrapped = "return JSON.stringify(await (async () => {" + body + "})());";
    webkit_web_view_call_async_javascript_function(
        view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            auto* state = static_cast<State*>(data);
            GError* raw_error = nullptr;
            // A null value means that the script threw or could not run, and the error then says
            // why. The error is taken into its owner after the call has filled it in.
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw_error);
            GErrorPtr error(raw_error);
            if (value) {
                GCharPtr text(jsc_value_to_string(value));
                state->result = text ? text.get() : "";
                g_object_unref(value);
            } else {
                state->result = std::string("error: ") + (error ? error->message : "?");
            }
            state->done = true;
        },
        &state);
    if (!pump_until([&] { return state.done; })) return "timeout";
    return state.result;
}

// One bridge with its three hidden windows, plus a record of everything the bridge passed on to
// the host side. Tests drive the pages through load() and run() and then compare these records, so
// a request refused by the bridge shows as a missing record.
struct Harness {
    GObjectPtr<WebKitWebContext> context;
    AccessTable access = test_access_table();
    std::unique_ptr<Bridge> bridge;
    // Members declared after this one would be destroyed before it, among them the record of ended
    // pages that closing the views still writes to. That is why the destructor resets it by hand.
    std::unique_ptr<WindowTable> shell;

    // `window` stays empty for host commands, since their handler is not told the caller.
    struct Call {
        std::string name;
        json args;
        std::string window;
    };
    std::vector<Call> commands;
    std::vector<Call> operations;
    std::vector<std::pair<std::string, std::string>> host_events;
    std::vector<PageId> caller_pages;  // of each operation call
    std::vector<PageId> ended_pages;

    // The order matters: the bridge exists before the window table that uses it, the web context
    // is set before a view is made, and the handlers are in place before the first window can load
    // a page.
    Harness() {
        context = adopt(webkit_web_context_new_ephemeral());
        bridge = std::make_unique<Bridge>(access);
        shell = std::make_unique<WindowTable>(test_settings(), *bridge);
        shell->use_web_context(context.get());
        bridge->set_handlers(BridgeHandlers{
            [this](std::string_view name, const json& args) -> CallReply {
                // Recorded before the name is looked at, so unknown commands appear in the list
                // too.
                commands.push_back({std::string(name), args, {}});
                if (name == "toggle_panel_cmd") return json("toggled");
                return Error{"unknown command: " + std::string(name)};
            },
            [this](std::string_view operation, const json& args,
                   const PageCaller& caller) -> std::optional<CallReply> {
                // The caller's label and page come from the bridge and not from the request, which
                // is what the tests of windows and page ids rely on.
                operations.push_back({std::string(operation), args, std::string(caller.window_label)});
                caller_pages.push_back(caller.page);
                if (operation == "window.set_size") return json(nullptr);
                // An empty optional means that no one handles the operation; the page then sees
                // "not supported", unlike the "not allowed" of a refused one.
                return std::nullopt;
            },
            [this](PageId page) { ended_pages.push_back(page); }});
        bridge->add_host_listener("ixel-cmd-set-state", [this](std::string_view event, const json& payload) {
            host_events.emplace_back(std::string(event), payload.dump());
        });
        for (const auto& window : test_settings().windows) {
            // A fatal assertion returns from its function and cannot be used in a constructor, so
            // a failed window is recorded and the loop goes on.
            if (auto created = shell->create_window(window); !created) ADD_FAILURE() << created.error().message;
        }
    }

    // The windows go first: their views end their pages through the bridge,
    // which records into the members above.
    ~Harness() { shell.reset(); }

    WebKitWebView* view(std::string_view label) { return shell->web_view(label); }

    // Shows `html` in a window's view as if loaded from `url`.
    bool load(std::string_view label, const std::string& html, const std::string& url) {
        // The address given as the base of the HTML becomes the page's address, so a page can pose
        // as any server without a network. Waiting for that address as well as for the end of
        // loading keeps an idle page at another address from being taken for the new one.
        WebKitWebView* v = view(label);
        webkit_web_view_load_html(v, html.c_str(), url.c_str());
        return pump_until([&] {
            const char* uri = webkit_web_view_get_uri(v);
            return !webkit_web_view_is_loading(v) && uri && url == uri;
        });
    }

    std::string run(std::string_view label, const std::string& body) { return run_in(view(label), body); }

    // Waits until the page's expression (JSON text) equals `expected`.
    bool wait_for(std::string_view label, const std::string& expression, const std::string& expected) {
        // `last` keeps the newest answer for the failure message. The expression is polled by
        // running it afresh, so the 5 s limit is tested between polls, while a single poll may
        // itself wait up to run_in's 15 s.
        std::string last;
        const bool ok = pump_until([&] { return (last = run(label, "return " + expression + ";")) == expected; }, 5s);
        if (!ok) ADD_FAILURE() << expression << " is " << last << ", expected " << expected;
        return ok;
    }
};

// All tests share one harness, because opening the windows is slow work to repeat. Only the
// records are cleared between tests; pages and their listeners stay until another load replaces
// them, so a test loads each page it depends on.
class BridgeTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without a display the harness stays null, which SetUp takes as the sign to skip.
        if (!g_getenv("DISPLAY") || !gtk_init_check(nullptr, nullptr)) return;
        harness_ = new Harness();
    }
    static void TearDownTestSuite() {
        delete harness_;
        harness_ = nullptr;
    }
    void SetUp() override {
        // The skip returns from SetUp, so the lines below do not touch a null harness, and the
        // test body is not run either.
        if (!harness_) GTEST_SKIP() << "needs an X display";
        h().commands.clear();
        h().operations.clear();
        h().host_events.clear();
        h().caller_pages.clear();
        h().ended_pages.clear();
    }
    static Harness& h() { return *harness_; }
    static inline Harness* harness_ = nullptr;
};

// The inner frame is there so that a test can check what a page's frames are given.
constexpr char kPage[] = "<!doctype html><html><body><iframe srcdoc='<p>inner</p>'></iframe></body></html>";

// A rejected promise's message, or "resolved: <value>".
std::string outcome(const std::string& call) {
    // The value is made into JSON here and the whole text again in run_in, hence the double
    // escaping in expected strings: 'toggled' becomes resolved: "toggled" and is then quoted once
    // more. A call without a value reads "resolved: undefined", and one answering null reads
    // "resolved: null".
    return "try { return 'resolved: ' + JSON.stringify(await " + call + "); } catch (e) { return e.message; }";
}

TEST_F(BridgeTest, LocalPagesRunHostCommandsAndGrantedOperations) {
    ASSERT_TRUE(h().load("bubble", kPage, "ixel://localhost/bubble.html"));
    // The bridge object exists in the top frame and not in the inner one.
    EXPECT_EQ(h().run("bubble", "return typeof window.ixel + ',' + typeof frames[0].ixel"), "\"object,undefined\"");
    EXPECT_EQ(h().run("bubble", outcome("ixel.invoke('toggle_panel_cmd')")), "\"resolved: \\\"toggled\\\"\"");
    // Command names are matched by exact case. This call still reaches the handler, which makes it
    // the second recorded command.
    EXPECT_EQ(h().run("bubble", outcome("ixel.invoke('Toggle_panel_cmd')")), "\"unknown command: Toggle_panel_cmd\"");
    EXPECT_EQ(h().run("bubble", outcome("ixel.call('window.set_size', {width: 150, height: 72})")),
              "\"resolved: null\"");
    // These two fail at different stages. The access table stops window.minimize before the
    // handler, while path.join passes it and finds no one to handle it. So two operations are
    // recorded below, set_size and path.join, and not three.
    EXPECT_EQ(h().run("bubble", outcome("ixel.call('window.minimize')")), "\"not allowed: window.minimize\"");
    EXPECT_EQ(h().run("bubble", outcome("ixel.call('path.join', {})")), "\"not supported: path.join\"");

    ASSERT_EQ(h().commands.size(), 2u);
    EXPECT_EQ(h().commands[0].name, "toggle_panel_cmd");
    // A command called without arguments reaches its handler with an empty object rather than
    // null.
    EXPECT_EQ(h().commands[0].args, json::object());
    ASSERT_EQ(h().operations.size(), 2u);
    EXPECT_EQ(h().operations[0].args, json({{"width", 150}, {"height", 72}}));
    EXPECT_EQ(h().operations[0].window, "bubble");
}

TEST_F(BridgeTest, TheDashboardMayUseEventsButNoHostCommand) {
    // The query shows that the dashboard is recognised by more than an exact match with the
    // configured address.
    ASSERT_TRUE(h().load("panel", kPage, std::string(kDashboardUrl) + "?x=1"));
    EXPECT_EQ(h().run("panel", outcome("ixel.invoke('open_external', {url: 'https://example.com'})")),
              "\"not allowed: open_external\"");
    EXPECT_EQ(h().run("panel", outcome("ixel.emit('ixel-cmd-set-state', 'thinking')")), "\"resolved: undefined\"");
    // The refused command did not reach the handler at all, so the refusal is the bridge's own.
    EXPECT_TRUE(h().commands.empty());
    ASSERT_EQ(h().host_events.size(), 1u);
    // The payload was recorded as JSON text, which is why the string carries its quotes.
    EXPECT_EQ(h().host_events[0], (std::pair<std::string, std::string>{"ixel-cmd-set-state", "\"thinking\""}));

    // The same page from a look-alike server has no rights at all.
    ASSERT_TRUE(h().load("panel", kPage, "https://ixel.velmor.com.evil.test/dashboard"));
    EXPECT_EQ(h().run("panel", outcome("ixel.emit('ixel-cmd-set-state', 'idle')")), "\"not allowed: event.emit\"");
    EXPECT_EQ(h().run("panel", outcome("ixel.listen('ixel-state', () => {})")), "\"not allowed: event.listen\"");
    // Still the one event from the real dashboard, so the refused emit reached no host listener.
    EXPECT_EQ(h().host_events.size(), 1u);
}

TEST_F(BridgeTest, PagesCannotReachTheHandlerOrForgeTheirOrigin) {
    ASSERT_TRUE(h().load("panel", kPage, "https://evil.test/"));
    // The message handler lives in the bridge's own world only.
    EXPECT_EQ(h().run("panel", "return typeof (window.webkit && window.webkit.messageHandlers && "
                               "window.webkit.messageHandlers.ixel)"),
              "\"undefined\"");
    // A hand-made request with a claimed origin is refused, with a reply.
    const std::string forged = R"(
        const reply = new Promise((resolve) => window.addEventListener('ixel:reply', (e) => resolve(e.detail), {once: true}));
        window.dispatchEvent(new CustomEvent('ixel:request', {detail: JSON.stringify(
            {id: 77, kind: 'invoke', command: 'toggle_panel_cmd', url: 'ixel://localhost/bubble.html'})}));
        return JSON.parse(await reply);)";
    // The script returns the parsed reply and run() turns it back into text, so one parse gives
    // the object. The id matches the request, which is how a page can tell whose refusal it is.
    const auto reply = json::parse(h().run("panel", forged));
    EXPECT_EQ(reply["id"], 77);
    EXPECT_EQ(reply["ok"], false);
    // A claimed address is not quietly ignored: an extra field makes the whole request invalid, so
    // the command it names is not looked at.
    EXPECT_EQ(reply["error"], "invalid request: unexpected field 'url'");
    EXPECT_TRUE(h().commands.empty());
}

TEST_F(BridgeTest, EveryRequestGetsExactlyOneReply) {
    ASSERT_TRUE(h().load("hud", kPage, "ixel://localhost/hud.html"));
    // The first four requests are hand-made and broken in different ways, and the last two go
    // through the normal calls. The 200 ms pause leaves time for surplus replies, which would
    // lengthen the list and fail the comparison.
    const std::string script = R"(
        const replies = [];
        window.addEventListener('ixel:reply', (e) => replies.push(JSON.parse(e.detail)));
        for (const detail of ['not json', 42, '{"id":5,"kind":"nope"}', '{"id":6,"kind":"emit","event":"bad name"}'])
            window.dispatchEvent(new CustomEvent('ixel:request', {detail}));
        const calls = await Promise.allSettled([ixel.call('window.create'), ixel.emit('ok-event', {a: [1]})]);
        await new Promise((resolve) => setTimeout(resolve, 200));
        return {replies: replies.map((r) => [r.id, r.ok]), calls: calls.map((c) => c.status)};)";
    // The first two requests have no readable id, so they are answered with null; 5 and 6 get
    // their own ids back. Ids 1 and 2 are the numbers the page's script gave its own two calls,
    // the refused window.create and the accepted emit.
    EXPECT_EQ(json::parse(h().run("hud", script)),
              json::parse(R"({"replies": [[null,false],[null,false],[5,false],[6,false],[1,false],[2,true]],)"
                          R"( "calls": ["rejected","fulfilled"]})"));
}

TEST_F(BridgeTest, EventsFollowTheListenersTarget) {
    ASSERT_TRUE(h().load("hud", kPage, "ixel://localhost/hud.html"));
    ASSERT_TRUE(h().load("bubble", kPage, "ixel://localhost/bubble.html"));
    ASSERT_TRUE(h().load("panel", kPage, kDashboardUrl));
    // Each run() is a separate function, so `got` and `stop` are put on the window object to be
    // found by later runs. The "%s" is the place for the options argument, which may be empty.
    const std::string record = R"(
        window.got = [];
        window.stop = await ixel.listen('ixel-hud', (e) => got.push([e.event, e.payload])%s);
        return 'listening';)";
    auto listen = [&](const char* label, const char* options) {
        std::string body = record;
        body.replace(body.find("%s"), 2, options);
        EXPECT_EQ(h().run(label, body), "\"listening\"") << label;
    };
    listen("hud", "");                            // every ixel-hud event
    listen("bubble", ", {target: 'panel'}");      // only to everyone or to panel
    listen("panel", ", {target: 'panel'}");

    // The event is aimed at bubble, yet bubble's page does not get it, because its listener asked
    // for the target 'panel'. The target a listener names decides, not the window that holds the
    // page; the listener in hud named none and hears it.
    EXPECT_EQ(h().run("panel", outcome("ixel.emitTo('bubble', 'ixel-hud', {user: 'hi', n: 1})")),
              "\"resolved: undefined\"");
    // The payload was sent with "user" first and arrives with "n" first, since nlohmann::json
    // keeps object keys sorted.
    EXPECT_TRUE(h().wait_for("hud", "JSON.stringify(got)", R"("[[\"ixel-hud\",{\"n\":1,\"user\":\"hi\"}]]")"));
    EXPECT_TRUE(h().wait_for("bubble", "JSON.stringify(got)", R"("[]")"));
    EXPECT_TRUE(h().wait_for("panel", "JSON.stringify(got)", R"("[]")"));

    // A host broadcast reaches every listener of the name.
    h().bridge->broadcast("ixel-hud", json::parse(R"("to all \u00e9")"));
    EXPECT_TRUE(h().wait_for("bubble", "JSON.stringify(got)", R"("[[\"ixel-hud\",\"to all é\"]]")"));
    // The exact counts also cover the earlier event: one that reached panel late would make this
    // 2.
    EXPECT_TRUE(h().wait_for("panel", "got.length", "1"));
    EXPECT_TRUE(h().wait_for("hud", "got.length", "2"));

    // After unlisten the page hears nothing more.
    EXPECT_EQ(h().run("hud", "await stop(); await stop(); return 'stopped';"), "\"stopped\"");
    h().bridge->broadcast("ixel-hud", 1);
    // Bubble and panel are awaited first, so the broadcast has been delivered to them by the time
    // hud's unchanged count is read.
    EXPECT_TRUE(h().wait_for("bubble", "got.length", "2"));
    EXPECT_TRUE(h().wait_for("panel", "got.length", "2"));
    EXPECT_TRUE(h().wait_for("hud", "got.length", "2"));
}

TEST_F(BridgeTest, ANewPageStartsWithoutTheOldPagesListeners) {
    ASSERT_TRUE(h().load("bubble", kPage, "ixel://localhost/bubble.html"));
    EXPECT_EQ(h().run("bubble", "await ixel.listen('ixel-state', () => {}); return 1;"), "1");
    // Loading the same address again still makes a new page, so the listener registered above has
    // to go with the old one.
    ASSERT_TRUE(h().load("bubble", kPage, "ixel://localhost/bubble.html"));
    EXPECT_EQ(h().run("bubble", R"(
        window.got = [];
        await ixel.listen('ixel-state', (e) => got.push(e.payload));
        return 1;)"),
              "1");
    h().bridge->broadcast("ixel-state", "thinking");
    // The whole array is compared, so a payload delivered twice would show as a second element.
    EXPECT_TRUE(h().wait_for("bubble", "JSON.stringify(got)", R"("[\"thinking\"]")"));
}

TEST_F(BridgeTest, APageKeepsOneIdUntilItEndsAndOnlyThatPageHearsItsEvents) {
    ASSERT_TRUE(h().load("bubble", kPage, "ixel://localhost/bubble.html"));
    h().ended_pages.clear();  // the view's page before this one
    // The two set_size calls do nothing to a window here; they are made because the operation
    // handler records the calling page, which gives two ids to compare.
    const std::string listen = R"(
        window.got = [];
        await ixel.listen('ixel-menu', (e) => got.push(e.payload));
        await ixel.call('window.set_size', {width: 1, height: 1});
        await ixel.call('window.set_size', {width: 1, height: 1});
        return 1;)";
    EXPECT_EQ(h().run("bubble", listen), "1");
    ASSERT_EQ(h().caller_pages.size(), 2u);
    const PageId first = h().caller_pages[0];
    EXPECT_EQ(h().caller_pages[1], first);
    EXPECT_TRUE(h().ended_pages.empty());
    h().bridge->emit_to_page(first, "ixel-menu", 1);
    EXPECT_TRUE(h().wait_for("bubble", "JSON.stringify(got)", R"("[1]")"));

    // A reload is a new page: the old one is reported ended, once, and
    // events for it reach nobody.
    ASSERT_TRUE(h().load("bubble", kPage, "ixel://localhost/bubble.html"));
    // Comparing the full list shows both that the old page was reported and that it was reported a
    // single time.
    EXPECT_EQ(h().ended_pages, std::vector<PageId>{first});
    EXPECT_EQ(h().run("bubble", listen), "1");
    ASSERT_EQ(h().caller_pages.size(), 4u);
    // Entries 0 and 1 came from the first page, so entry 2 is the first call made after the
    // reload.
    const PageId second = h().caller_pages[2];
    EXPECT_NE(second, first);
    // The event for the ended page goes out before the one for the current page. Finding exactly
    // [2] below therefore shows that the 1 was dropped and is not merely late.
    h().bridge->emit_to_page(first, "ixel-menu", 1);
    h().bridge->emit_to_page(second, "ixel-menu", 2);
    EXPECT_TRUE(h().wait_for("bubble", "JSON.stringify(got)", R"("[2]")"));
}

TEST_F(BridgeTest, WithoutTheRelayACallFailsAtOnce) {
    // The page-side script alone, as if the bridge's own world had not loaded.
    const auto manager = adopt(webkit_user_content_manager_new());
    const std::string source(kBridgePageScript);
    // Injected at document start and in the top frame alone; the two null lists put no limit on
    // which addresses get the script.
    const auto script = adopt(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager.get(), script.get());
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(manager.get()));
    // A new widget has a floating reference. Sinking it makes the reference an ordinary one, which
    // this owner drops at the end of the test.
    const auto owned = adopt(g_object_ref_sink(view));
    webkit_web_view_load_html(view, kPage, "ixel://localhost/hud.html");
    ASSERT_TRUE(pump_until([&] { return !webkit_web_view_is_loading(view); }));
    // A call left waiting for a reply would come back from run_in as "timeout", so the expected
    // message also shows that the promise was rejected by the page's own script.
    EXPECT_EQ(run_in(view, outcome("ixel.call('app.name')")), R"("the host bridge is not available")");
    EXPECT_EQ(run_in(view, outcome("ixel.emit('ixel-state', 'idle')")), R"("the host bridge is not available")");
}

}  // namespace
}  // namespace ixel::gtk
