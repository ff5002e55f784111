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

// The policy most tests share, built once. It does not ask for the development servers, so it
// stands for a release build, and rows with port 3000 expect a refusal because of that.
const BrowserPolicy& policy() {
    static const BrowserPolicy p = *make_browser_policy("https://ixel.example/dashboard");
    return p;
}

// One page that might ask for something, and whether it counts as the dashboard. Several tests run
// over the same rows, so a new row is checked against requests, pop-ups and the refused list at
// once.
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
    // A release build: whatever listens on the loopback development port is
    // a page like any other.
    {kPanel, "http://127.0.0.1:3000/dashboard", false},
    {kPanel, "http://localhost:3000/", false},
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

// Tries every request rule with every asker. The expected answer for the dashboard is read from
// the rule table itself, so this test shows that the table is followed, not that its entries are
// right; the next test pins those.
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

// Names the granted requests here, independently of the rule table. Granting one more request to
// the dashboard makes this test fail until the list is changed as well.
TEST(BrowserPolicy, TheDashboardGetsMicrophoneLabelsAndNotificationsOnly) {
    const Asker dashboard{kPanel, "https://ixel.example/dashboard"};
    for (const auto& rule : kRequestRules) {
        const bool granted = rule.request == PageRequest::microphone || rule.request == PageRequest::device_labels ||
                             rule.request == PageRequest::notifications;
        EXPECT_EQ(answer(policy(), dashboard, rule.request), granted ? kGrant : kRefuse)
            << static_cast<int>(rule.request);
    }
}

// The refused list must be the exact complement of what some asker is granted. The comparison
// works both ways: a request missing from the list fails, and so does one listed although the
// dashboard gets it.
TEST(BrowserPolicy, RequestsRefusedToEveryPageAreThoseNoAskerIsGranted) {
    const auto refused = refused_to_every_page();
    // Fixes one known member, so the test also says something on its own, apart from the rule
    // table.
    EXPECT_NE(std::ranges::find(refused, PageRequest::geolocation), refused.end());
    for (const auto& rule : kRequestRules) {
        // Gathers the answers of all askers first; a single grant is enough to keep a request off
        // the list.
        bool granted_to_someone = false;
        for (const auto& c : kAskers) {
            granted_to_someone |= answer(policy(), {c.window, c.url}, rule.request) == kGrant;
        }
        EXPECT_EQ(std::ranges::find(refused, rule.request) != refused.end(), !granted_to_someone)
            << static_cast<int>(rule.request);
    }
}

// A query carries the name of a permission and the origin of the frame that asks, besides the
// window and its top page. The answer must match what a request would get, or a page would be told
// it may use something and then be refused. Names without a granted rule, the empty one included,
// are refused. The iframe row shows that the frame's origin has to match too, not just the page
// around it.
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
        {kPanel, "http://127.0.0.1:3000/dashboard", "microphone", "http://127.0.0.1:3000", kRefuse},
        {kPanel, "https://elsewhere.example/", "microphone", "https://elsewhere.example", kRefuse},
        {kPopup, "https://ixel.example/signin", "notifications", "https://ixel.example", kRefuse},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer_query(policy(), {c.window, c.url}, c.name, c.origin), c.expected)
            << c.window << " " << c.url << " " << c.name << " " << c.origin;
    }
}

// Both conditions are needed: with a gesture the answer follows the dashboard column, and without
// one even the dashboard is refused.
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
    // Any one of these is enough for a grant: the program's own load, a revisit, a gesture, or
    // nothing shown yet. Otherwise the referrer must have the same origin as the current page,
    // compared by scheme, host and port. An empty referrer names no source, and its answer depends
    // on the page: refused while the dashboard is shown, granted on a page elsewhere.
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
        // The three flags are neighbouring bools that could be swapped without a compiler error,
        // so the fields are named here. Designated initializers must follow the order in which the
        // struct declares its fields.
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
    // The label keeps what identifies the host: it is in lower case, without user name or
    // password, and without the port when that is the default of the scheme. Plain http is marked
    // in words. An address without a host gives just its scheme and colon, so "data:" shows none
    // of the content, and an empty address gives an empty label.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"https://sign-in.example/oauth?state=1#x", "sign-in.example"},
        {"https://Sign-In.Example:443/", "sign-in.example"},
        {"https://sign-in.example:8443/", "sign-in.example:8443"},
        {"https://user:pw@sign-in.example/", "sign-in.example"},
        {"http://127.0.0.1:3001/dashboard", "Not secure: 127.0.0.1:3001"},
        {"http://example.com/", "Not secure: example.com"},
        // A page made as a blob: the origin that made it.
        {"blob:https://sign-in.example/6c1e-22", "sign-in.example"},
        {"BLOB:http://127.0.0.1:3001/6c1e-22", "Not secure: 127.0.0.1:3001"},
        {"blob:null/6c1e-22", "blob:"},
        {"about:blank", "about:"},
        {"data:text/html,<p>x</p>", "data:"},
        {"", ""},
    };
    for (const auto& [url, label] : cases) EXPECT_EQ(origin_label(url), label) << url;

    // The dash stands only between two parts that are both there; with one of them empty, the
    // other is the whole title.
    EXPECT_EQ(window_title("Ixel", "Not secure: id.example"), "Ixel \u2014 Not secure: id.example");
    EXPECT_EQ(window_title("", "id.example"), "id.example");
    EXPECT_EQ(window_title("Ixel", ""), "Ixel");
}

// A pop-up's title puts its page's host first; the page's title cannot
// reorder the text or bring a host of its own before it.
TEST(BrowserPolicy, PopUpTitlesNameTheHostFirstAndKeepNoDirectionCharacters) {
    struct Case {
        std::string_view url, page_title, expected;
    };
    // U+202E, U+2067, U+2069 and U+200F change the direction in which text is shown. They are
    // removed, so the reversed "elpmaxe.stnuocca" stays visibly reversed instead of reading as a
    // host. In the row with U+2067 the line break goes as well, leaving "accounts.example". A
    // title made only of such characters counts as empty, and no dash is added. A title may still
    // contain a host name, but it stands after the real one.
    const Case cases[] = {
        {"https://id.example/signin", "Sign in", "id.example \u2014 Sign in"},
        {"http://id.example/", "Sign in", "Not secure: id.example \u2014 Sign in"},
        {"https://evil.example/", "accounts.example \u2014 Sign in", "evil.example \u2014 accounts.example \u2014 Sign in"},
        {"https://evil.example/", "\u202Eelpmaxe.stnuocca", "evil.example \u2014 elpmaxe.stnuocca"},
        {"https://evil.example/", "\u2067accounts.example\u2069\n\u200F", "evil.example \u2014 accounts.example"},
        {"https://evil.example/", "\u202E", "evil.example"},
        {"blob:https://evil.example/1f", "Sign in", "evil.example \u2014 Sign in"},
        {"https://id.example/", "", "id.example"},
    };
    for (const auto& c : cases) EXPECT_EQ(popup_title(c.url, c.page_title), c.expected) << c.url << " " << c.page_title;
}

// Tests two steps: download_source finds the origin that started the download, and answer_download
// grants it if that origin is the dashboard's or there was a gesture.
TEST(BrowserPolicy, DownloadsWithoutAGestureOnlyFromTheDashboardsFrames) {
    struct Case {
        std::string_view url, referrer;
        bool gesture;
        std::string_view source;
        BrowserAnswer expected;
    };
    // For a blob, the source is the origin inside its address, even when the referrer says
    // otherwise: the widget's blob with the dashboard as referrer still belongs to the widget and
    // is refused. For other addresses it is the origin of the referrer, not of the file, so the
    // dashboard may fetch from files.example. A data address without a referrer has no source and
    // needs a gesture.
    const Case cases[] = {
        {"https://files.example/a.pdf", "https://ixel.example/dashboard", false, "https://ixel.example", kGrant},
        {"blob:https://ixel.example/2f0c-11", "", false, "https://ixel.example", kGrant},  // made by the dashboard
        {"BLOB:https://ixel.example/2f0c-11", "", false, "https://ixel.example", kGrant},
        {"http://127.0.0.1:3000/notes.txt", "http://127.0.0.1:3000/", false, "http://127.0.0.1:3000", kRefuse},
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
        // The source is checked separately, because a wrong one could go unnoticed behind a
        // refusal or behind a gesture that grants the download anyway.
        EXPECT_EQ(download_source(download), c.source) << c.url << " <- " << c.referrer;
        EXPECT_EQ(answer_download(policy(), download), c.expected) << c.url << " <- " << c.referrer;
    }
}

// Origins are given without a path or a trailing slash. A dashboard address with the program's own
// scheme, or one that cannot be parsed, gives no policy at all, so a caller has to handle the
// empty result.
TEST(BrowserPolicy, NotificationsArePermittedAtStartToTheDashboardOrigins) {
    EXPECT_EQ(notification_origins(policy()), (std::vector<std::string>{"https://ixel.example"}));
    EXPECT_FALSE(make_browser_policy("ixel://localhost/x").has_value());
    EXPECT_FALSE(make_browser_policy("not a url").has_value());
}

// The development servers are the dashboard's in a build whose dashboard is
// on one of them, or that asks for them, and in no other.
TEST(BrowserPolicy, TheDevelopmentServersAreTheDashboardsOnlyInDevelopmentBuilds) {
    // The asked flag is the second argument of make_browser_policy. The notified list holds every
    // origin expected from the policy, in order, with the development servers first.
    struct Case {
        std::string_view dashboard_url;
        bool asked;
        std::vector<std::string> notified;
    };
    const Case cases[] = {
        {"http://127.0.0.1:3000/dashboard", false,
         {"http://127.0.0.1:3000", "http://localhost:3000", "https://127.0.0.1"}},
        {"https://ixel.example/dashboard", true, {"http://127.0.0.1:3000", "http://localhost:3000", "https://ixel.example"}},
        {"https://ixel.example/dashboard", false, {"https://ixel.example"}},
        {"http://127.0.0.1:3001/dashboard", false, {"https://127.0.0.1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dashboard_url) + (c.asked ? " asked" : ""));
        const auto built = make_browser_policy(c.dashboard_url, c.asked);
        ASSERT_TRUE(built.has_value());
        EXPECT_EQ(notification_origins(*built), c.notified);
        // Three origins mean the two development servers and the dashboard's own host; the other
        // rows have one. A new row whose list has another make-up would need a field of its own
        // for this.
        const bool admitted = c.notified.size() == 3;
        // Both servers are tried with each policy, so a build that admits one must admit the
        // other, whichever of the two its dashboard uses.
        for (const std::string_view url : {"http://127.0.0.1:3000/dashboard", "http://localhost:3000/x"}) {
            const Asker asker{kPanel, url};
            EXPECT_EQ(is_dashboard(*built, asker), admitted) << url;
            EXPECT_EQ(answer(*built, asker, PageRequest::microphone), admitted ? kGrant : kRefuse) << url;
            EXPECT_EQ(answer_popup(*built, asker, true), admitted ? kGrant : kRefuse) << url;
            const std::string blob = "blob:" + std::string(url.substr(0, 21)) + "/1";
            EXPECT_EQ(answer_download(*built, {.url = blob, .referrer = "", .user_gesture = false}),
                      admitted ? kGrant : kRefuse)
                << url;
        }
    }
}

// The area starts at the origin and the panel stands near its right edge, so centring over the
// panel can push a pop-up out of the area.
TEST(PopupPlacement, RequestedSizeWithinTheAreaCentredOverThePanel) {
    const Frame panel{{1400, 300}, {420, 700}};
    const Frame area{{0, 0}, {1920, 1050}};
    struct Case {
        std::optional<Size> requested;
        Frame expected;
    };
    // The panel's centre is at 1400 + 210 = 1610 across and 300 + 350 = 650 down. A 400 by 500
    // pop-up therefore starts at 1610 - 200 = 1410 and 650 - 250 = 400. Without a size, or with a
    // zero one, 500 by 600 is used. The pop-up 1000 wide would start at 1110 and end at 2110, past
    // 1920, so it is moved left to 920 and keeps its size; only one larger than the area is cut.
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

// Both calls use the same default table, the same command and a local origin; only the window
// differs. The panel is allowed, so the refusal comes from the window being the pop-up's and not
// from the table or the page.
TEST(PopupAccess, APopUpHasNoRightsOverTheHostWhateverItLoads) {
    EXPECT_EQ(decide(AccessTable{}, CallKind::host_command, "toggle_panel_cmd", kPopup, PageOrigin::local()),
              AccessDecision::refused);
    EXPECT_EQ(decide(AccessTable{}, CallKind::host_command, "toggle_panel_cmd", kPanel, PageOrigin::local()),
              AccessDecision::allowed);
}

// The number goes before the last extension and counts up from 1 until the name is free, so
// "archive.tar.gz" becomes "archive.tar (1).gz". The suggestion is cleaned before it is compared
// with the existing names: ".bashrc" becomes "download.bashrc", and that is the name found to be
// taken.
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
        {".bashrc", {"download.bashrc"}, "download (1).bashrc"},
        {"", {}, "download"},
        {"..", {"download"}, "download (1)"},
    };
    for (const auto& c : cases) {
        // The function learns which names exist from this callback alone, so the test needs no
        // files on disk.
        EXPECT_EQ(unused_file_name(c.suggested, [&](const std::string& name) { return c.existing.contains(name); }),
                  c.expected)
            << c.suggested;
    }
}

// Whatever a server or page suggests, the name is one plain file in the
// download folder: not hidden, not special, not a path, not disguised.
TEST(DownloadName, NeverHiddenSpecialOrOutsideTheFolder) {
    // The path rows come out as if each slash or backslash had become an underscore and the
    // leading dots had then been dropped: "../../etc/passwd" gives ".._.._etc_passwd" and then
    // "_.._etc_passwd". After leading dots, a single remaining part is kept as an extension of
    // "download", while a name with more parts simply loses the dots. Device names of Windows are
    // matched in any letter case by the part before the first dot, ignoring a space at its end, so
    // "Com1 .tar.gz" gets an underscore in front and "console.log" does not.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"notes.txt", "notes.txt"},
        {".bashrc", "download.bashrc"},       // hidden: an extension alone is kept as one
        {".pdf", "download.pdf"},
        {"...profile", "download.profile"},
        {" .hidden.txt", "hidden.txt"},
        {".config.tar.gz", "config.tar.gz"},
        {".", "download"},
        {"..", "download"},
        {". . .", "download"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..\\..\\autostart\\evil.desktop", "_.._autostart_evil.desktop"},
        {"/etc/cron.d/job", "_etc_cron.d_job"},
        {"invoice\u202Efdp.exe", "invoicefdp.exe"},  // no right-to-left override hiding ".exe"
        {"line\nbreak\x01.txt", "linebreak.txt"},
        {"\n.bashrc", "download.bashrc"},          // a control before the dot hides nothing
        {"trailing.txt. . ", "trailing.txt"},
        {"a<b>c:d\"e|f?g*h.txt", "a_b_c_d_e_f_g_h.txt"},
        {"CON", "_CON"},                          // a device of Windows
        {"nul.txt", "_nul.txt"},
        {"Com1 .tar.gz", "_Com1 .tar.gz"},
        {"console.log", "console.log"},
        {"r\u00E9sum\u00E9 \u65E5\u672C.pdf", "r\u00E9sum\u00E9 \u65E5\u672C.pdf"},
    };
    for (const auto& [suggested, expected] : cases) EXPECT_EQ(download_file_name(suggested), expected) << suggested;
}

// The limit is in bytes and includes the extension, so with ".pdf" there is room for
// kMaxDownloadNameBytes - 4 bytes of the stem.
TEST(DownloadName, ALongNameIsCutKeepingItsExtensionAndWholeCharacters) {
    const std::string long_stem(300, 'a');
    const std::string cut = download_file_name(long_stem + ".pdf");
    EXPECT_EQ(cut, std::string(kMaxDownloadNameBytes - 4, 'a') + ".pdf");

    std::string wide;  // three bytes a character: the cut falls inside one
    for (int i = 0; i < 100; ++i) wide += "\u65E5";
    const std::string wide_cut = download_file_name(wide + ".txt");
    // This is an upper bound and not an equality, because cutting back to a whole character can
    // leave a byte or two unused.
    EXPECT_LE(wide_cut.size(), kMaxDownloadNameBytes);
    EXPECT_TRUE(wide_cut.ends_with(".txt"));
    // Without the four bytes of ".txt", the rest must be a multiple of three. A remainder would
    // mean that a character was cut in half and the name is no longer valid UTF-8.
    EXPECT_EQ((wide_cut.size() - 4) % 3, 0u) << wide_cut.size();

    const std::string no_extension = download_file_name("x." + std::string(400, 'b'));  // an extension too long to keep
    // With 400 characters after the dot, keeping the extension whole would break the limit. The
    // name is then cut at its end like one without an extension, and since each character is one
    // byte it fills the limit exactly.
    EXPECT_EQ(no_extension.size(), kMaxDownloadNameBytes);
    EXPECT_TRUE(no_extension.starts_with("x.b"));
}

}  // namespace
}  // namespace ixel
