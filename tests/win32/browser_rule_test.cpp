// The core's browser rule on a page view of the fake runtime DLL: a
// permission, a new window and a download each decided for the window's
// label and the view's page (the dashboard in the panel, or another page),
// a granted web address handed to the caller to open, and no handler left
// after teardown.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "page/browser_rule.hpp"
#include "page_view_engine.hpp"

namespace ixel::win32 {
namespace {

using namespace webview2;

constexpr char kDashboard[] = "https://ixel.example/dashboard";

struct Page {
    std::string label;
    std::string url;
};
const Page kDashboardPage{"panel", kDashboard};
const Page kOtherPage{"panel", "https://elsewhere.example/"};
const Page kLocalPage{"bubble", "ixel://localhost/bubble.html"};

TEST(BrowserRule, EachRequestDecidedForTheWindowsPage) {
    struct Case {
        std::string what;
        Page page;
        // Fires the event, answers what the rule decided.
        std::function<std::string(FakeRuntime&)> fire;
        std::string decided;
        std::vector<std::string> opened;
    };
    const auto permission = [](int kind) {
        return [kind](FakeRuntime& fake) {
            const int state = fake.export_of<int (*)(int)>("fake_view_permission")(kind);
            return std::string(state == COREWEBVIEW2_PERMISSION_STATE_ALLOW  ? "allow"
                               : state == COREWEBVIEW2_PERMISSION_STATE_DENY ? "deny"
                                                                             : "unanswered");
        };
    };
    const auto new_window = [](std::wstring uri, bool gesture) {
        return [uri, gesture](FakeRuntime& fake) {
            const bool handled = fake.export_of<bool (*)(LPCWSTR, bool)>("fake_view_new_window")(uri.c_str(), gesture);
            return std::string(handled ? "handled" : "left to the engine");
        };
    };
    const auto download = [](std::wstring uri) {
        return [uri](FakeRuntime& fake) {
            bool handled = false;
            const bool cancelled = fake.export_of<bool (*)(LPCWSTR, bool*)>("fake_view_download")(uri.c_str(), &handled);
            return std::string(cancelled ? (handled ? "cancelled, handled" : "cancelled") : "goes");
        };
    };
    const Case cases[] = {
        {"the dashboard's microphone", kDashboardPage, permission(COREWEBVIEW2_PERMISSION_KIND_MICROPHONE), "allow", {}},
        {"the dashboard's camera", kDashboardPage, permission(COREWEBVIEW2_PERMISSION_KIND_CAMERA), "deny", {}},
        {"another page's microphone", kOtherPage, permission(COREWEBVIEW2_PERMISSION_KIND_MICROPHONE), "deny", {}},
        {"a local page's notifications", kLocalPage, permission(COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS), "deny", {}},
        {"a kind the rule does not know", kDashboardPage, permission(99), "deny", {}},
        {"the dashboard's link on a click", kDashboardPage, new_window(L"https://docs.example/help", true), "handled",
         {"https://docs.example/help"}},
        {"the dashboard's window.open without a click", kDashboardPage, new_window(L"https://docs.example/", false),
         "handled", {}},
        {"another page's link on a click", kOtherPage, new_window(L"https://docs.example/", true), "handled", {}},
        {"the dashboard's link to a local page", kDashboardPage, new_window(L"ixel://localhost/bubble.html", true),
         "handled", {}},
        {"the dashboard's download", kDashboardPage, download(L"https://ixel.example/export.csv"), "goes", {}},
        {"another page's download", kOtherPage, download(L"https://elsewhere.example/setup.exe"),
         "cancelled, handled", {}},
    };
    const auto policy = make_browser_policy(kDashboard);
    ASSERT_TRUE(policy);
    for (const Case& c : cases) {
        Engine engine;
        ASSERT_TRUE(engine.environment);
        std::vector<std::string> opened;
        {
            const auto view = engine.page_view(
                c.page.url, {apply_browser_rule(*policy, c.page.label,
                                                [&](const std::string& url) { opened.push_back(url); })});
            EXPECT_EQ(engine.fake.view->handlers, 3) << "permissions, new windows, downloads";
            EXPECT_EQ(c.fire(engine.fake), c.decided) << c.what;
        }
        EXPECT_EQ(opened, c.opened) << c.what;
        EXPECT_EQ(engine.fake.view->handlers, 0) << c.what;
        EXPECT_EQ(engine.fake.view->held, 0) << c.what;
        EXPECT_EQ(live_com_objects(), 0u) << c.what;
    }
}

}  // namespace
}  // namespace ixel::win32
