// The panel's browser rule: who gets what of the engine, pop-ups, the retry
// schedule of a failed load, the browser keys and the pop-up's placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "ixel/access.hpp"
#include "ixel/browser_policy.hpp"
#include "ixel/download_name.hpp"
#include "ixel/placement.hpp"

namespace ixel {
namespace {

using namespace std::chrono_literals;
constexpr auto kGrant = BrowserAnswer::grant;
constexpr auto kRefuse = BrowserAnswer::refuse;

const BrowserPolicy& policy() {
    static const BrowserPolicy p = *make_browser_policy("https://ixel.example/dashboard");
    return p;
}

struct AskerCase {
    std::string_view window;
    std::string_view url;
    bool dashboard;
};

// The dashboard is the panel's top frame on an origin the access rules grant
// to remote pages; nothing else is.
constexpr AskerCase kAskers[] = {
    {kPanel, "https://ixel.example/dashboard", true},
    {kPanel, "https://ixel.example/other/page?x=1#y", true},
    {kPanel, "http://127.0.0.1:3000/dashboard", true},
    {kPanel, "http://localhost:3000/", true},
    {kPanel, "http://ixel.example/dashboard", false},   // the service only over https
    {kPanel, "https://ixel.example:8443/", false},      // another port
    {kPanel, "https://elsewhere.example/", false},      // a page the panel navigated to
    {kPanel, "http://127.0.0.1:3001/", false},
    {kPanel, "ixel://localhost/bubble.html", false},    // the program's own pages
    {kPanel, "about:blank", false},
    {kPanel, "", false},
    {kPopup, "https://ixel.example/dashboard", false},  // a pop-up has no rights of its own
    {kBubble, "https://ixel.example/dashboard", false},
    {kHud, "ixel://localhost/hud.html", false},
};

TEST(BrowserPolicy, EveryRequestOfEveryAskerFollowsTheDashboardColumnOrIsRefused) {
    for (const auto& c : kAskers) {
        const Asker asker{c.window, c.url};
        EXPECT_EQ(is_dashboard(policy(), asker), c.dashboard) << c.window << " " << c.url;
        for (const auto& rule : kRequestRules) {
            EXPECT_EQ(answer(policy(), asker, rule.request), c.dashboard ? rule.dashboard : kRefuse)
                << c.window << " " << c.url << " request " << static_cast<int>(rule.request);
        }
    }
}

TEST(BrowserPolicy, TheDashboardGetsMicrophoneLabelsAndNotificationsOnly) {
    const Asker dashboard{kPanel, "https://ixel.example/dashboard"};
    for (const auto& rule : kRequestRules) {
        const bool granted = rule.request == PageRequest::microphone || rule.request == PageRequest::device_labels ||
                             rule.request == PageRequest::notifications;
        EXPECT_EQ(answer(policy(), dashboard, rule.request), granted ? kGrant : kRefuse)
            << static_cast<int>(rule.request);
    }
}

TEST(BrowserPolicy, RequestsRefusedToEveryPageAreThoseNoAskerIsGranted) {
    const auto refused = refused_to_every_page();
    EXPECT_NE(std::ranges::find(refused, PageRequest::geolocation), refused.end());
    for (const auto& rule : kRequestRules) {
        bool granted_to_someone = false;
        for (const auto& c : kAskers) {
            granted_to_someone |= answer(policy(), {c.window, c.url}, rule.request) == kGrant;
        }
        EXPECT_EQ(std::ranges::find(refused, rule.request) != refused.end(), !granted_to_someone)
            << static_cast<int>(rule.request);
    }
}

TEST(BrowserPolicy, PermissionQueriesAgreeWithRequestsForTheTopFrameOnly) {
    struct Case {
        std::string_view window, url, name, origin;
        BrowserAnswer expected;
    };
    const Case cases[] = {
        {kPanel, "https://ixel.example/dashboard", "microphone", "https://ixel.example", kGrant},
        {kPanel, "https://ixel.example/dashboard", "notifications", "https://ixel.example", kGrant},
        {kPanel, "https://ixel.example/dashboard", "camera", "https://ixel.example", kRefuse},
        {kPanel, "https://ixel.example/dashboard", "geolocation", "https://ixel.example", kRefuse},
        {kPanel, "https://ixel.example/dashboard", "screen-wake-lock", "https://ixel.example", kRefuse},
        {kPanel, "https://ixel.example/dashboard", "", "https://ixel.example", kRefuse},
        // An iframe of another origin inside the dashboard.
        {kPanel, "https://ixel.example/dashboard", "microphone", "https://ads.example", kRefuse},
        {kPanel, "http://127.0.0.1:3000/dashboard", "microphone", "http://127.0.0.1:3000", kGrant},
        {kPanel, "https://elsewhere.example/", "microphone", "https://elsewhere.example", kRefuse},
        {kPopup, "https://ixel.example/signin", "notifications", "https://ixel.example", kRefuse},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer_query(policy(), {c.window, c.url}, c.name, c.origin), c.expected)
            << c.window << " " << c.url << " " << c.name << " " << c.origin;
    }
}

TEST(BrowserPolicy, PopUpsOpenOnlyFromTheDashboardDuringAGesture) {
    for (const auto& c : kAskers) {
        EXPECT_EQ(answer_popup(policy(), {c.window, c.url}, true), c.dashboard ? kGrant : kRefuse) << c.url;
        EXPECT_EQ(answer_popup(policy(), {c.window, c.url}, false), kRefuse) << c.url;
    }
}

TEST(BrowserPolicy, AFrameOfAnotherOriginCannotMoveTheTopPageWithoutAGesture) {
    constexpr std::string_view kDash = "https://ixel.example/dashboard";
    constexpr std::string_view kAway = "https://elsewhere.example/page";
    struct Case {
        std::string_view current, referrer;
        bool gesture, revisit, program;
        BrowserAnswer expected;
    };
    const Case cases[] = {
        {kDash, "https://ixel.example/dashboard?x", false, false, false, kGrant},     // the dashboard's own script
        {kDash, "https://ixel.example/", false, false, false, kGrant},                // only its origin, as sent
        {kDash, "https://widget.example/frame.html", false, false, false, kRefuse},   // a framed page takes over
        {kDash, "https://widget.example/", false, false, false, kRefuse},
        {kDash, "https://ixel.example:8443/", false, false, false, kRefuse},           // same host, another port
        {kDash, "http://ixel.example/", false, false, false, kRefuse},                 // same host, another scheme
        {kDash, "https://widget.example/frame.html", true, false, false, kGrant},     // a click in the frame
        {kDash, "", false, false, false, kRefuse},                                     // no source named
        {kDash, "not a url", false, false, false, kRefuse},
        {kDash, "", true, false, false, kGrant},
        {kDash, "", false, false, true, kGrant},                                       // the program's own load
        {kDash, "https://widget.example/", false, false, true, kGrant},
        {"", "", false, false, false, kGrant},                                         // nothing shown yet
        {kAway, "https://elsewhere.example/", false, false, false, kGrant},           // a page elsewhere moves on
        {kAway, "https://widget.example/", false, false, false, kRefuse},             // ... but not its frames
        {kAway, "", false, false, false, kGrant},                                      // its host is shown there
        {kDash, "", false, true, false, kGrant},                                       // reloaded, or back and forth
        {kDash, "https://widget.example/", false, true, false, kGrant},
    };
    for (const auto& c : cases) {
        const TopNavigation navigation{.current_url = c.current,
                                       .referrer = c.referrer,
                                       .user_gesture = c.gesture,
                                       .revisit = c.revisit,
                                       .by_program = c.program};
        EXPECT_EQ(answer_top_navigation(policy(), navigation), c.expected)
            << c.current << " <- " << c.referrer << " gesture " << c.gesture << " revisit " << c.revisit
            << " program " << c.program;
    }
}

TEST(BrowserPolicy, OriginLabelNamesTheHostMarksPlainHttpAndStandsBesideTheTitle) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"https://sign-in.example/oauth?state=1#x", "sign-in.example"},
        {"https://Sign-In.Example:443/", "sign-in.example"},
        {"https://sign-in.example:8443/", "sign-in.example:8443"},
        {"https://user:pw@sign-in.example/", "sign-in.example"},
        {"http://127.0.0.1:3001/dashboard", "Not secure: 127.0.0.1:3001"},
        {"http://example.com/", "Not secure: example.com"},
        {"about:blank", "about:"},
        {"data:text/html,<p>x</p>", "data:"},
        {"", ""},
    };
    for (const auto& [url, label] : cases) EXPECT_EQ(origin_label(url), label) << url;

    EXPECT_EQ(window_title("Sign in", "Not secure: id.example"), "Sign in \u2014 Not secure: id.example");
    EXPECT_EQ(window_title("", "id.example"), "id.example");
    EXPECT_EQ(window_title("Ixel", ""), "Ixel");
}

TEST(BrowserPolicy, DownloadsWithoutAGestureOnlyFromTheDashboardsFrames) {
    struct Case {
        std::string_view url, referrer;
        bool gesture;
        std::string_view source;
        BrowserAnswer expected;
    };
    const Case cases[] = {
        {"https://files.example/a.pdf", "https://ixel.example/dashboard", false, "https://ixel.example", kGrant},
        {"blob:https://ixel.example/2f0c-11", "", false, "https://ixel.example", kGrant},  // made by the dashboard
        {"BLOB:https://ixel.example/2f0c-11", "", false, "https://ixel.example", kGrant},
        {"http://127.0.0.1:3000/notes.txt", "http://127.0.0.1:3000/", false, "http://127.0.0.1:3000", kGrant},
        {"https://widget.example/payload.txt", "https://widget.example/frame.html", false, "https://widget.example",
         kRefuse},
        {"blob:https://widget.example/77aa", "", false, "https://widget.example", kRefuse},
        {"blob:https://widget.example/77aa", "https://ixel.example/", false, "https://widget.example", kRefuse},
        {"data:text/plain,payload", "", false, "", kRefuse},  // names no frame
        {"https://ixel.example:8443/x", "https://ixel.example:8443/", false, "https://ixel.example:8443", kRefuse},
        {"https://widget.example/payload.txt", "https://widget.example/frame.html", true, "https://widget.example",
         kGrant},  // a click in the frame
        {"data:text/plain,payload", "", true, "", kGrant},
    };
    for (const auto& c : cases) {
        const DownloadStart download{.url = c.url, .referrer = c.referrer, .user_gesture = c.gesture};
        EXPECT_EQ(download_source(download), c.source) << c.url << " <- " << c.referrer;
        EXPECT_EQ(answer_download(policy(), download), c.expected) << c.url << " <- " << c.referrer;
    }
}

TEST(BrowserPolicy, NotificationsArePermittedAtStartToTheDashboardOrigins) {
    EXPECT_EQ(notification_origins(policy()),
              (std::vector<std::string>{"http://127.0.0.1:3000", "http://localhost:3000", "https://ixel.example"}));
    EXPECT_FALSE(make_browser_policy("ixel://localhost/x").has_value());
    EXPECT_FALSE(make_browser_policy("not a url").has_value());
}

TEST(PopupPlacement, RequestedSizeWithinTheAreaCentredOverThePanel) {
    const Frame panel{{1400, 300}, {420, 700}};
    const Frame area{{0, 0}, {1920, 1050}};
    struct Case {
        std::optional<Size> requested;
        Frame expected;
    };
    const Case cases[] = {
        {Size{400, 500}, {{1410, 400}, {400, 500}}},
        {std::nullopt, {{1360, 350}, {500, 600}}},
        {Size{0, 0}, {{1360, 350}, {500, 600}}},
        {Size{600, 400}, {{1310, 450}, {600, 400}}},    // wider than the panel: centred over it
        {Size{1000, 600}, {{920, 350}, {1000, 600}}},   // would leave the right edge: held inside
        {Size{5000, 5000}, {{0, 0}, {1920, 1050}}},     // larger than the area: cut to it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(place_popup(c.requested, panel, area), c.expected)
            << (c.requested ? c.requested->width : 0) << "x" << (c.requested ? c.requested->height : 0);
    }
}

TEST(PopupAccess, APopUpHasNoRightsOverTheHostWhateverItLoads) {
    EXPECT_EQ(decide(AccessTable{}, CallKind::host_command, "toggle_panel_cmd", kPopup, PageOrigin::local()),
              AccessDecision::refused);
    EXPECT_EQ(decide(AccessTable{}, CallKind::host_command, "toggle_panel_cmd", kPanel, PageOrigin::local()),
              AccessDecision::allowed);
}

TEST(DownloadName, NeverOverwritesAndKeepsTheExtension) {
    struct Case {
        std::string_view suggested;
        std::set<std::string> existing;
        std::string expected;
    };
    const Case cases[] = {
        {"report.pdf", {}, "report.pdf"},
        {"report.pdf", {"report.pdf"}, "report (1).pdf"},
        {"report.pdf", {"report.pdf", "report (1).pdf"}, "report (2).pdf"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
        {"README", {"README"}, "README (1)"},
        {".bashrc", {".bashrc"}, ".bashrc (1)"},
        {"../../etc/passwd", {}, ".._.._etc_passwd"},
        {"", {}, "download"},
        {"..", {"download"}, "download (1)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unused_file_name(c.suggested, [&](const std::string& name) { return c.existing.contains(name); }),
                  c.expected)
            << c.suggested;
    }
}

}  // namespace
}  // namespace ixel
