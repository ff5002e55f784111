// A window's page view made through the fake runtime DLL: what the engine's
// controller and web view were given, the outcome heard once from the
// message loop (also when the engine refuses), and after teardown every
// handler removed, the controller closed and every reference given back.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "page_view_engine.hpp"

namespace ixel::win32 {
namespace {

using namespace webview2;

TEST(PageView, MadeForItsWindowAndGoneWithoutATrace) {
    struct Case {
        bool transparent;
        std::string url;
    };
    const Case cases[] = {
        {true, "ixel://localhost/bubble.html"},
        {false, "https://ixel.example/dashboard"},
    };
    for (const Case& c : cases) {
        Engine engine;
        ASSERT_TRUE(engine.environment);
        ASSERT_NE(engine.parent.get(), nullptr) << GetLastError();
        const FakeViewRecord& record = *engine.fake.view;
        int wired = 0;
        Heard heard;
        {
            PageView view(*engine.environment,
                          {engine.parent.get(), c.url, c.transparent,
                           {[&](ICoreWebView2* web_view, Registrations& registrations) {
                               ++wired;
                               registrations.add(web_view, &ICoreWebView2::add_WebMessageReceived,
                                                 &ICoreWebView2::remove_WebMessageReceived,
                                                 [](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*) {});
                           }},
                           {}},
                          heard.ready());
            EXPECT_FALSE(heard.outcome) << "heard from the message loop, not within the call";
            pump_until([&] { return heard.outcome.has_value(); });
            ASSERT_TRUE(heard.outcome) << c.url;
            ASSERT_TRUE(*heard.outcome) << heard.outcome->error().message;
            EXPECT_EQ(heard.calls, 1);
            EXPECT_NE(view.web_view(), nullptr);

            EXPECT_EQ(record.parent, engine.parent.get());
            RECT client{};
            GetClientRect(engine.parent.get(), &client);
            EXPECT_TRUE(EqualRect(&record.bounds, &client)) << record.bounds.right << "x" << record.bounds.bottom;
            EXPECT_EQ(record.script_enabled, 1);
            EXPECT_EQ(record.web_messages_enabled, 1);
            EXPECT_EQ(record.dev_tools_enabled, 0);
            EXPECT_EQ(record.background_set, c.transparent);
            if (c.transparent) {
                EXPECT_EQ(record.background[0], 0) << "clear: alpha 0";
            }
            EXPECT_EQ(narrow(record.navigated), c.url);
            EXPECT_EQ(wired, 1);
            EXPECT_EQ(record.handlers, 1);

            SetWindowPos(engine.parent.get(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
            view.fit_to_parent();
            EXPECT_EQ(record.bounds.right, 400);
            EXPECT_EQ(record.bounds.bottom, 300);
        }
        EXPECT_TRUE(record.closed);
        EXPECT_EQ(record.handlers, 0);
        EXPECT_EQ(record.held, 0);
        EXPECT_EQ(engine.fake.live(), 1) << "the environment only";
        EXPECT_EQ(live_com_objects(), 0u);
    }
}

// Refused at once, failed later, or asked for by a page view gone before
// the answer: the caller hears once (or, gone, never), and nothing stays.
TEST(PageView, AFailureIsHeardOnceAndHoldsNothing) {
    struct Case {
        bool at_once;
        bool gone_first;
        std::string message;
    };
    const Case cases[] = {
        {true, false, "the web view could not be created (error 2147942405"},
        {false, false, "the web view was not created (error 2147942405"},
        {false, true, ""},
    };
    for (const Case& c : cases) {
        Engine engine;
        ASSERT_TRUE(engine.environment);
        if (!c.gone_first) engine.fake.refuse_view(E_ACCESSDENIED, c.at_once);
        Heard heard;
        {
            PageView view(*engine.environment, {engine.parent.get(), "ixel://localhost/hud.html", true, {}, {}},
                          heard.ready());
            EXPECT_FALSE(heard.outcome);
            if (!c.gone_first) pump_until([&] { return heard.outcome.has_value(); });
        }
        pump_until([&] { return engine.fake.view->held == 0; });
        if (c.gone_first) {
            EXPECT_EQ(heard.calls, 0);
            EXPECT_TRUE(engine.fake.view->closed) << "the controller that came late is closed";
        } else {
            ASSERT_TRUE(heard.outcome) << c.message;
            ASSERT_FALSE(*heard.outcome);
            EXPECT_EQ(heard.outcome->error().message.substr(0, c.message.size()), c.message);
            EXPECT_EQ(heard.calls, 1);
        }
        EXPECT_EQ(engine.fake.view->held, 0);
        EXPECT_EQ(engine.fake.live(), 1);
        EXPECT_EQ(live_com_objects(), 0u);
    }
}

}  // namespace
}  // namespace ixel::win32
