// The panel's origin strip on a page view of the fake runtime DLL: hidden
// while the dashboard is committed, shown with the host of any other page
// committed (the title too) and the view moved below it; its button loads
// the dashboard as the program's own load, which a page could not start.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/panel_top.hpp"
#include "page/browser_rule.hpp"
#include "page_view_engine.hpp"

namespace ixel::win32 {
namespace {

constexpr char kDashboard[] = "https://ixel.example/dashboard";
constexpr wchar_t kDashboardWide[] = L"https://ixel.example/dashboard";

std::string text_of(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return narrow(text);
}

bool shown(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

TEST(PanelTopOnDisplay, TheStripFollowsThePageCommittedAndTakesThePanelBack) {
    const auto policy = make_browser_policy(kDashboard);
    ASSERT_TRUE(policy);
    Engine engine;
    ASSERT_TRUE(engine.environment);
    const UniqueWindow panel(CreateWindowExW(0, L"STATIC", L"Ixel", WS_OVERLAPPEDWINDOW, 0, 0, 480, 360, nullptr,
                                             nullptr, nullptr, nullptr));
    ASSERT_TRUE(panel);
    std::unique_ptr<PageView> view;
    auto made = PanelTop::make(panel.get(), {.policy = *policy,
                                             .dashboard_url = kDashboard,
                                             .back_label = "Back to Ixel",
                                             .view = [&] { return view.get(); }});
    ASSERT_TRUE(made) << made.error().message;
    PanelTop& top = **made;
    view = std::make_unique<PageView>(
        *engine.environment,
        PageViewSetup{.parent = panel.get(),
                      .url = kDashboard,
                      .transparent = false,
                      .wiring = {apply_browser_rule(*policy, {.window_label = "panel",
                                                              .open_url = {},
                                                              .facts = top.facts(),
                                                              .committed = [&](const std::string& url) {
                                                                  top.committed(url);
                                                              }})},
                      .compose = {},
                      .top_inset = [&] { return top.strip_height(); }},
        engine.heard.ready());
    pump_until([&] { return engine.heard.outcome.has_value(); });
    ASSERT_TRUE(engine.heard.outcome && *engine.heard.outcome);
    const HWND strip = top.strip().handle();

    engine.shows(kDashboardWide);
    EXPECT_FALSE(shown(strip));
    EXPECT_EQ(text_of(panel.get()), "Ixel");
    EXPECT_EQ(engine.fake.view->bounds.top, 0);

    engine.shows(L"https://elsewhere.example/login?token=secret");
    EXPECT_TRUE(shown(strip));
    EXPECT_EQ(text_of(top.strip().label()), "elsewhere.example");
    const std::string title = text_of(panel.get());
    EXPECT_NE(title.find("Ixel"), std::string::npos) << title;
    EXPECT_NE(title.find("elsewhere.example"), std::string::npos) << title;
    EXPECT_EQ(text_of(top.strip().button()), "Back to Ixel");
    EXPECT_EQ(engine.fake.view->bounds.top, top.strip_height()) << "the page below the strip";
    EXPECT_GT(top.strip_height(), 0);

    // The button, as the button itself tells its strip.
    const HWND button = top.strip().button();
    SendMessageW(strip, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    EXPECT_EQ(std::wstring(engine.fake.view->navigated), kDashboardWide) << "the dashboard loaded again";
    EXPECT_FALSE(engine.navigation_starts({kDashboardWide, 50, false, false, L"https://third.example/", false}))
        << "the program's own load goes, whatever the page";
    engine.navigation_commits(50, kDashboardWide);
    EXPECT_FALSE(shown(strip));
    EXPECT_EQ(text_of(panel.get()), "Ixel");
    EXPECT_EQ(engine.fake.view->bounds.top, 0);
    view.reset();
}

}  // namespace
}  // namespace ixel::win32
