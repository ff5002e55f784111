// The page bridge on a page view of the fake runtime DLL: the scripts
// installed, requests as web messages decided by the core for the window's
// label and the message's source (a local page allowed, a remote page
// refused), exactly one reply each, events posted back, a new page at each
// navigation, and nothing left after teardown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ixel/bridge_protocol.hpp"
#include "page/page_bridge.hpp"
#include "page_view_engine.hpp"

namespace ixel::win32 {
namespace {

using namespace webview2;
using nlohmann::json;

const AccessTable kAccess{
    {"window.show", {AccessGrant{LocalPages{}, {"bubble"}}}},
    {std::string(kListenOperation), {AccessGrant{LocalPages{}, {"*"}}}},
};

struct Fixture {
    Engine engine;
    PageBridge bridge{kAccess};
    std::vector<std::string> commands;
    std::vector<std::string> operations;  // "label operation"
    std::vector<PageId> ended;
    std::unique_ptr<PageView> view;

    Fixture() {
        bridge.set_handlers({
            [this](std::string_view command, const json&) -> CallReply {
                commands.emplace_back(command);
                return json("pong");
            },
            [this](std::string_view operation, const json&, const PageCaller& caller) -> std::optional<CallReply> {
                operations.push_back(std::string(caller.window_label) + " " + std::string(operation));
                return CallReply(json(true));
            },
            [this](PageId page) { ended.push_back(page); },
        });
        view = engine.page_view("ixel://localhost/bubble.html", {bridge.attach("bubble")});
    }
    // The page at `source` sends `text`; the messages posted back to it.
    std::vector<json> send(const std::wstring& source, const wchar_t* text) {
        return engine.message_from(source, text);
    }
    std::vector<json> posted_since(long before) { return engine.posted_since(before); }
};

TEST(PageBridge, EachRequestDecidedForItsPageAndAnsweredOnce) {
    struct Case {
        std::wstring source;
        const wchar_t* request;
        json reply;  // the reply's fields checked
        std::vector<std::string> commands;
        std::vector<std::string> operations;
    };
    const Case cases[] = {
        {L"ixel://localhost/bubble.html", LR"({"id":1,"kind":"invoke","command":"ping"})",
         {{"id", 1}, {"ok", true}, {"value", "pong"}}, {"ping"}, {}},
        {L"https://elsewhere.example/bubble.html", LR"({"id":2,"kind":"invoke","command":"ping"})",
         {{"id", 2}, {"ok", false}, {"error", "not allowed: ping"}}, {}, {}},
        {L"ixel://localhost/bubble.html", LR"({"id":3,"kind":"call","operation":"window.show"})",
         {{"id", 3}, {"ok", true}, {"value", true}}, {}, {"bubble window.show"}},
        {L"https://elsewhere.example/", LR"({"id":4,"kind":"call","operation":"window.show"})",
         {{"id", 4}, {"ok", false}, {"error", "not allowed: window.show"}}, {}, {}},
        {L"ixel://localhost/bubble.html", nullptr,
         {{"id", nullptr}, {"ok", false}, {"error", "invalid request: malformed bridge message"}}, {}, {}},
        {L"ixel://localhost/bubble.html", L"{", {{"id", nullptr}, {"ok", false}}, {}, {}},
    };
    for (const Case& c : cases) {
        Fixture fixture;
        const auto messages = fixture.send(c.source, c.request);
        ASSERT_EQ(messages.size(), 1u) << narrow(c.source) << " " << (c.request ? narrow(c.request) : "");
        const json& reply = messages[0];
        EXPECT_EQ(reply.value("kind", ""), "reply");
        for (const auto& [field, value] : c.reply.items()) {
            EXPECT_EQ(reply.contains(field) ? reply.at(field) : json("(missing)"), value) << reply.dump();
        }
        EXPECT_EQ(fixture.commands, c.commands);
        EXPECT_EQ(fixture.operations, c.operations);
    }
}

TEST(PageBridge, ScriptsInstalledWithTheReplyFormat) {
    Fixture fixture;
    EXPECT_EQ(fixture.engine.fake.view->scripts, 1);
    const std::string script =
        narrow(fixture.engine.fake.export_of<LPCWSTR (*)()>("fake_view_script")());
    EXPECT_EQ(script.rfind("if (window === window.top) {", 0), 0u) << "top frame only";
    EXPECT_NE(script.find("Object.defineProperty(window, 'ixel'"), std::string::npos) << "the page script";
    EXPECT_NE(script.find("chrome.webview"), std::string::npos) << "the relay";
    EXPECT_NE(script.find(json(reply_head(std::nullopt)).dump()), std::string::npos) << "the reply format written in";
    EXPECT_EQ(script.find("IXEL_REPLY_FORMAT"), std::string::npos);
}

// Listens to "ixel-state" from the local page; the listener's id.
json listen(Fixture& fixture, int id) {
    const std::wstring request = L"{\"id\":" + std::to_wstring(id) + L",\"kind\":\"listen\",\"event\":\"ixel-state\"}";
    const auto listened = fixture.send(L"ixel://localhost/bubble.html", request.c_str());
    EXPECT_EQ(listened.size(), 1u);
    EXPECT_EQ(listened.empty() ? json() : listened[0]["ok"], true);
    return listened.empty() ? json() : listened[0]["value"];
}

TEST(PageBridge, EventsReachTheSubscribedPageUntilItEnds) {
    Fixture fixture;
    const json listener = listen(fixture, 1);

    long before = fixture.engine.fake.view->posted;
    fixture.bridge.broadcast("ixel-state", "idle");
    auto events = fixture.posted_since(before);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], json({{"kind", "event"}, {"listener", listener}, {"event", "ixel-state"}, {"payload", "idle"}}));

    // A new document: the old page ends, its subscription with it.
    const auto ended_before = fixture.ended.size();
    fixture.engine.navigation_starts({L"ixel://localhost/bubble.html", 7, true, false, nullptr, false});
    fixture.engine.navigation_commits(7, L"ixel://localhost/bubble.html");
    EXPECT_EQ(fixture.ended.size(), ended_before + 1);
    fixture.engine.navigation_ends(7);
    before = fixture.engine.fake.view->posted;
    fixture.bridge.broadcast("ixel-state", "busy");
    EXPECT_TRUE(fixture.posted_since(before).empty());

    fixture.view.reset();
    EXPECT_EQ(fixture.ended.size(), ended_before + 2) << "the last page ends with the view";
    EXPECT_EQ(fixture.engine.fake.view->handlers, 0);
    EXPECT_EQ(fixture.engine.fake.view->held, 0);
}

// A navigation that commits no document (a download, an empty answer, a
// cancel, one refused) leaves the page and its subscriptions in place; what
// the page is sent while a navigation is under way waits for its end, so
// that a navigation committing meanwhile never carries it to the next
// document.
TEST(PageBridge, ThePageChangesWhenANavigationCommitsNotWhenItStarts) {
    Fixture fixture;
    const json listener = listen(fixture, 1);
    const auto ended_before = fixture.ended.size();

    // Starts, redirects, and ends without a document of its own.
    fixture.engine.navigation_starts({L"https://elsewhere.example/file", 3, false, false, nullptr, false});
    fixture.engine.navigation_starts({L"https://elsewhere.example/file.zip", 3, false, true, nullptr, false});
    long before = fixture.engine.fake.view->posted;
    fixture.bridge.broadcast("ixel-state", "idle");
    fixture.send(L"ixel://localhost/bubble.html", LR"({"id":2,"kind":"invoke","command":"ping"})");
    EXPECT_TRUE(fixture.posted_since(before).empty()) << "nothing posted while the navigation is under way";
    EXPECT_EQ(fixture.commands, std::vector<std::string>{"ping"}) << "the live page's calls still run";
    // Another navigation replaces it; the first one's end does not end the wait.
    fixture.engine.navigation_starts({L"https://elsewhere.example/other", 9, true, false, nullptr, false});
    fixture.engine.navigation_ends(3, false);
    EXPECT_TRUE(fixture.posted_since(before).empty()) << "the replacing navigation is under way";
    fixture.engine.navigation_ends(9, false);
    EXPECT_EQ(fixture.ended.size(), ended_before) << "no document came: the page lives on";
    auto posted = fixture.posted_since(before);
    ASSERT_EQ(posted.size(), 2u) << "what waited reaches the page, in order";
    EXPECT_EQ(posted[0]["listener"], listener);
    EXPECT_EQ(posted[0]["payload"], "idle");
    EXPECT_EQ(posted[1]["kind"], "reply");
    EXPECT_EQ(posted[1]["id"], 2);

    before = fixture.engine.fake.view->posted;
    fixture.bridge.broadcast("ixel-state", "busy");
    EXPECT_EQ(fixture.posted_since(before).size(), 1u) << "the subscription held";

    // This one commits: what was meant for the old page goes with it.
    fixture.engine.navigation_starts({L"https://elsewhere.example/", 4, true, false, nullptr, false});
    before = fixture.engine.fake.view->posted;
    fixture.bridge.broadcast("ixel-state", "listening");
    fixture.send(L"ixel://localhost/bubble.html", LR"({"id":3,"kind":"invoke","command":"ping"})");
    fixture.engine.navigation_commits(4, L"https://elsewhere.example/");
    EXPECT_EQ(fixture.ended.size(), ended_before + 1);
    fixture.engine.navigation_ends(4);
    EXPECT_TRUE(fixture.posted_since(before).empty()) << "nothing of the old page reaches the next document";
}

}  // namespace
}  // namespace ixel::win32
