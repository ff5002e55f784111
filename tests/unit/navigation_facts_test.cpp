// What a desktop keeps of a view's navigations for the browser rule: the
// page committed, the program's own load, and each request's gesture and
// Referer, found again by address when its response or download comes.
#include <gtest/gtest.h>

#include <string>

#include "ixel/browser_policy.hpp"
#include "ixel/navigation_facts.hpp"

namespace ixel {
namespace {

constexpr char kDashboard[] = "https://ixel.example/dashboard";

const BrowserPolicy& policy() {
    static const BrowserPolicy p = *make_browser_policy(kDashboard);
    return p;
}

// The dashboard shown, and a page that the program did not load.
NavigationFacts on_dashboard() {
    NavigationFacts facts;
    facts.mark_program_load();
    facts.requested(kDashboard, {}, false);
    facts.committed(kDashboard);
    return facts;
}

TEST(NavigationFacts, ATopMoveIsReadFromTheRequestThatStartedIt) {
    struct Case {
        const char* what;
        RequestFacts request;  // told when the request for the target was made
        bool redirected;       // the target is a redirect of an earlier request with a gesture
        const char* referrer;  // as the response shows it
        BrowserAnswer expected;
    };
    const Case cases[] = {
        {"a framed page of another site, no gesture", {}, false, "https://elsewhere.example/frame", BrowserAnswer::refuse},
        {"no source named, on the dashboard", {}, false, "", BrowserAnswer::refuse},
        {"the dashboard's own script", {}, false, "https://ixel.example/dashboard", BrowserAnswer::grant},
        {"a click in the frame", {.user_gesture = true}, false, "https://elsewhere.example/frame", BrowserAnswer::grant},
        {"a reload", {.revisit = true}, false, "", BrowserAnswer::grant},
        {"the redirect of a clicked link", {}, true, "https://elsewhere.example/frame", BrowserAnswer::grant},
    };
    for (const Case& c : cases) {
        NavigationFacts facts = on_dashboard();
        const std::string target = "https://elsewhere.example/takeover";
        if (c.redirected) facts.requested("https://elsewhere.example/link", {.user_gesture = true}, false);
        facts.requested(target, c.request, c.redirected);
        EXPECT_EQ(answer_top_navigation(policy(), facts.top_navigation(target, c.referrer)), c.expected) << c.what;
        EXPECT_EQ(facts.committed_uri(), kDashboard) << c.what << ": nothing committed yet";
    }
}

TEST(NavigationFacts, TheProgramsLoadLastsUntilItCommitsOrEnds) {
    NavigationFacts facts = on_dashboard();
    EXPECT_FALSE(facts.is_program_load()) << "its commit ended it";
    facts.mark_program_load();
    EXPECT_EQ(answer_top_navigation(policy(), facts.top_navigation(kDashboard, "https://elsewhere.example/")),
              BrowserAnswer::grant);
    facts.load_ended();
    EXPECT_FALSE(facts.is_program_load());
    EXPECT_EQ(answer_top_navigation(policy(), facts.top_navigation(kDashboard, "https://elsewhere.example/")),
              BrowserAnswer::refuse)
        << "a later page's move is not the program's";
}

TEST(NavigationFacts, RequestsAreFoundByAddressLatestFirstAndForgottenLater) {
    NavigationFacts facts;
    facts.requested("https://a.example/file", {.user_gesture = true, .referrer = "https://a.example/"}, false);
    facts.requested("https://a.example/file", {.referrer = "https://b.example/"}, false);
    EXPECT_FALSE(facts.request_facts("https://a.example/file").user_gesture) << "the latest request counts";
    EXPECT_EQ(facts.request_facts("https://a.example/file").referrer, "https://b.example/");
    facts.requested("https://a.example/moved", {}, true);
    EXPECT_EQ(facts.request_facts("https://a.example/moved").referrer, "https://b.example/")
        << "a redirect keeps its request's Referer";
    EXPECT_EQ(facts.request_facts("https://never.example/").referrer, "");

    // Where the engine numbers its navigations, a redirect follows its own
    // navigation's request, not the last one made.
    facts.requested("https://c.example/a", {.user_gesture = true}, false, 1);
    facts.requested("https://c.example/b", {}, false, 2);
    facts.requested("https://c.example/a2", {}, true, 1);
    facts.requested("https://c.example/b2", {}, true, 2);
    EXPECT_TRUE(facts.request_facts("https://c.example/a2").user_gesture);
    EXPECT_FALSE(facts.request_facts("https://c.example/b2").user_gesture);

    for (std::size_t i = 0; i < NavigationFacts::kRememberedRequests; ++i) {
        facts.requested("https://a.example/" + std::to_string(i), {}, false);
    }
    EXPECT_EQ(facts.request_facts("https://a.example/moved").referrer, "") << "forgotten after a few more";
}

}  // namespace
}  // namespace ixel
