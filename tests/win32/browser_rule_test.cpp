// The core's browser rule on a page view of the fake runtime DLL: a
// permission, a new window, a download and a move of the panel's top page
// each decided for the window's label and the page the view committed (the
// dashboard in the panel, or another page), never the address it is still
// loading; a granted web address handed to the caller to open, and no
// handler left after teardown.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "page/browser_rule.hpp"
#include "page_view_engine.hpp"

namespace ixel::win32 {
namespace {

using namespace webview2;

constexpr char kDashboard[] = "https://ixel.example/dashboard";
constexpr wchar_t kDashboardWide[] = L"https://ixel.example/dashboard";

struct Page {
    std::string label;
    std::string url;
};
const Page kDashboardPage{"panel", kDashboard};
const Page kOtherPage{"panel", "https://elsewhere.example/"};
const Page kLocalPage{"bubble", "ixel://localhost/bubble.html"};

// Fires an event at the engine, answers what the rule decided.
using Fire = std::function<std::string(Engine&)>;

std::string state_text(int state) {
    return state == COREWEBVIEW2_PERMISSION_STATE_ALLOW  ? "allow"
           : state == COREWEBVIEW2_PERMISSION_STATE_DENY ? "deny"
                                                         : "unanswered";
}

Fire permission(int kind, const wchar_t* requester = nullptr) {
    return [kind, requester](Engine& engine) {
        return state_text(
            engine.fake.export_of<int (*)(int, LPCWSTR)>("fake_view_permission_from")(kind, requester));
    };
}

Fire new_window(std::wstring uri, bool gesture) {
    return [uri, gesture](Engine& engine) {
        const bool handled =
            engine.fake.export_of<bool (*)(LPCWSTR, bool)>("fake_view_new_window")(uri.c_str(), gesture);
        return std::string(handled ? "handled" : "left to the engine");
    };
}

// A download of `uri`, after the navigation requests `requests` (the last
// one turned into it).
Fire download(std::wstring uri, std::vector<FakeNavigation> requests = {}) {
    return [uri, requests](Engine& engine) {
        for (const FakeNavigation& request : requests) engine.navigation_starts(request);
        bool handled = false;
        const bool cancelled =
            engine.fake.export_of<bool (*)(LPCWSTR, bool*)>("fake_view_download")(uri.c_str(), &handled);
        return std::string(cancelled ? (handled ? "cancelled, handled" : "cancelled") : "goes");
    };
}

// A move of the top page as the engine tells of it when it starts.
Fire top_move(FakeNavigation navigation) {
    return [navigation](Engine& engine) {
        return std::string(engine.navigation_starts(navigation) ? "cancelled" : "goes");
    };
}

// The view's address moves to the dashboard while that navigation is
// under way, and the request comes meanwhile.
Fire while_loading_dashboard(Fire fire) {
    return [fire](Engine& engine) {
        engine.navigation_starts({kDashboardWide, 77, false, false, nullptr, false});
        std::wcscpy(engine.fake.view->navigated, kDashboardWide);  // the engine's Source, as a pending address
        return fire(engine);
    };
}

TEST(BrowserRule, EachRequestDecidedForTheCommittedPage) {
    struct Case {
        std::string what;
        Page page;
        Fire fire;
        std::string decided;
        std::vector<std::string> opened;
    };
    constexpr auto kMicrophone = COREWEBVIEW2_PERMISSION_KIND_MICROPHONE;
    const Case cases[] = {
        {"the dashboard's microphone", kDashboardPage, permission(kMicrophone), "allow", {}},
        {"the dashboard's camera", kDashboardPage, permission(COREWEBVIEW2_PERMISSION_KIND_CAMERA), "deny", {}},
        {"another page's microphone", kOtherPage, permission(kMicrophone), "deny", {}},
        {"a local page's notifications", kLocalPage, permission(COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS), "deny",
         {}},
        {"a kind the rule does not know", kDashboardPage, permission(99), "deny", {}},
        {"a frame of another site in the dashboard", kDashboardPage,
         permission(kMicrophone, L"https://elsewhere.example/frame"), "deny", {}},
        {"another page's microphone while the dashboard loads", kOtherPage,
         while_loading_dashboard(permission(kMicrophone)), "deny", {}},
        {"the dashboard's link on a click", kDashboardPage, new_window(L"https://docs.example/help", true), "handled",
         {"https://docs.example/help"}},
        {"the dashboard's window.open without a click", kDashboardPage, new_window(L"https://docs.example/", false),
         "handled", {}},
        {"another page's link on a click", kOtherPage, new_window(L"https://docs.example/", true), "handled", {}},
        {"another page's link while the dashboard loads", kOtherPage,
         while_loading_dashboard(new_window(L"https://docs.example/", true)), "handled", {}},
        {"the dashboard's link to a local page", kDashboardPage, new_window(L"ixel://localhost/bubble.html", true),
         "handled", {}},
        // Downloads: named by the request that turned into them, or a blob: URL.
        {"the dashboard's own download", kDashboardPage,
         download(L"https://ixel.example/export.csv",
                  {{L"https://ixel.example/export.csv", 5, false, false, kDashboardWide, true}}),
         "goes", {}},
        {"a download clicked in a frame of another site", kDashboardPage,
         download(L"https://elsewhere.example/setup.exe",
                  {{L"https://elsewhere.example/setup.exe", 5, true, false, L"https://elsewhere.example/", true}}),
         "goes", {}},
        {"a script's download in a frame of another site", kDashboardPage,
         download(L"https://elsewhere.example/setup.exe",
                  {{L"https://elsewhere.example/setup.exe", 5, false, false, L"https://elsewhere.example/", true}}),
         "cancelled, handled", {}},
        {"a download after a clicked link's redirect", kDashboardPage,
         download(L"https://cdn.example/setup.exe",
                  {{L"https://elsewhere.example/get", 5, true, false, L"https://elsewhere.example/", true},
                   {L"https://cdn.example/setup.exe", 5, false, true, nullptr, true}}),
         "goes", {}},
        {"a download after a script's redirect, a click elsewhere meanwhile", kDashboardPage,
         download(L"https://cdn.example/setup.exe",
                  {{L"https://elsewhere.example/get", 5, false, false, L"https://elsewhere.example/", true},
                   {L"https://ixel.example/help", 6, true, false, kDashboardWide, false},
                   {L"https://cdn.example/setup.exe", 5, false, true, nullptr, true}}),
         "cancelled, handled", {}},
        {"a download that names no frame", kDashboardPage, download(L"https://ixel.example/export.csv"),
         "cancelled, handled", {}},
        {"the dashboard's blob", kDashboardPage, download(L"blob:https://ixel.example/2f6e"), "goes", {}},
        {"another site's blob", kDashboardPage, download(L"blob:https://elsewhere.example/2f6e"),
         "cancelled, handled", {}},
        // The panel's top page.
        {"a frame of another site moving the dashboard", kDashboardPage,
         top_move({L"https://elsewhere.example/takeover", 6, false, false, L"https://elsewhere.example/ad", false}),
         "cancelled", {}},
        {"a move that names no source, from the dashboard", kDashboardPage,
         top_move({L"https://elsewhere.example/takeover", 6, false, false, nullptr, false}), "cancelled", {}},
        {"the redirect of such a move", kDashboardPage,
         top_move({L"https://elsewhere.example/takeover", 6, false, true, L"https://elsewhere.example/ad", false}),
         "cancelled", {}},
        {"a click in a frame of another site", kDashboardPage,
         top_move({L"https://elsewhere.example/", 6, true, false, L"https://elsewhere.example/ad", false}), "goes",
         {}},
        {"the dashboard's own script", kDashboardPage,
         top_move({L"https://ixel.example/settings", 6, false, false, kDashboardWide, false}), "goes", {}},
        {"a frame's own navigation", kDashboardPage,
         top_move({L"https://elsewhere.example/next", 6, false, false, L"https://elsewhere.example/ad", true}), "goes",
         {}},
        {"another page moving itself on", kOtherPage,
         top_move({L"https://third.example/", 6, false, false, nullptr, false}), "goes", {}},
        {"a window other than the panel", kLocalPage,
         top_move({L"https://elsewhere.example/", 6, false, false, L"https://elsewhere.example/", false}), "goes", {}},
    };
    const auto policy = make_browser_policy(kDashboard);
    ASSERT_TRUE(policy);
    for (const Case& c : cases) {
        Engine engine;
        ASSERT_TRUE(engine.environment);
        std::vector<std::string> opened;
        {
            const auto view = engine.page_view(
                c.page.url, {apply_browser_rule(*policy, {.window_label = c.page.label,
                                                          .open_url = [&](const std::string& url) { opened.push_back(url); },
                                                          .facts = {},
                                                          .committed = {}})});
            engine.shows(wide(c.page.url));
            EXPECT_EQ(c.fire(engine), c.decided) << c.what;
        }
        EXPECT_EQ(opened, c.opened) << c.what;
        EXPECT_EQ(engine.fake.view->handlers, 0) << c.what;
        EXPECT_EQ(engine.fake.view->held, 0) << c.what;
        EXPECT_EQ(live_com_objects(), 0u) << c.what;
    }
}

// The page committed is what the rule reads, whoever is told of it: a move
// refused leaves the dashboard committed, one granted commits the next page.
TEST(BrowserRule, TheCommittedPageIsToldAndFollowsOnlyCommits) {
    const auto policy = make_browser_policy(kDashboard);
    ASSERT_TRUE(policy);
    Engine engine;
    ASSERT_TRUE(engine.environment);
    auto facts = std::make_shared<NavigationFacts>();
    std::vector<std::string> told;
    const auto view = engine.page_view(
        kDashboard, {apply_browser_rule(*policy, {.window_label = "panel",
                                                  .open_url = {},
                                                  .facts = facts,
                                                  .committed = [&](const std::string& url) { told.push_back(url); }})});
    engine.shows(kDashboardWide);
    EXPECT_EQ(facts->committed_uri(), kDashboard);
    EXPECT_TRUE(engine.navigation_starts({L"https://elsewhere.example/", 8, false, false, nullptr, false}));
    engine.navigation_ends(8, false);
    EXPECT_EQ(facts->committed_uri(), kDashboard);
    EXPECT_FALSE(engine.navigation_starts({L"https://elsewhere.example/", 9, true, false, nullptr, false}));
    engine.navigation_commits(9, L"https://elsewhere.example/");
    EXPECT_EQ(told, (std::vector<std::string>{kDashboard, "https://elsewhere.example/"}));
    // The program's own load takes the panel back whatever the page was;
    // a page of a third site cannot.
    const FakeNavigation back{kDashboardWide, 10, false, false, L"https://third.example/", false};
    EXPECT_TRUE(engine.navigation_starts(back));
    facts->mark_program_load();
    EXPECT_FALSE(engine.navigation_starts(back));
}

}  // namespace
}  // namespace ixel::win32
