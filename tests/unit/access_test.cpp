// The access decision for page calls with the program's own table.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "ixel/access.hpp"
#include "ixel/builtin_operations.hpp"
#include "settings.hpp"
#include "ixel/url.hpp"

namespace ixel {
namespace {

// Built on first use and then shared, so the references to its entries stay valid for the whole
// run. It needs settings that yield a table, which the first test asserts before calling it.
const AccessTable& table() {
    static const AccessTable t = *program_access_table(app_settings());
    return t;
}

// "https://<dashboard host>[:<port>]" of this build: the server whose pages
// the service grant admits (a port only when the dashboard URL is https).
std::string dashboard_server() {
    const auto url = parse_url(app_settings().dashboard_url);
    std::string server = "https://" + url->host;
    if (url->port && url->scheme == "https") server += ":" + std::to_string(*url->port);
    return server;
}

std::string dashboard_host() { return parse_url(app_settings().dashboard_url)->host; }

// Whether this build admits the loopback development servers (the test
// build's dashboard is on one of them; a release build's is not).
bool development_build() {
    return admits_development_origins(app_settings().dashboard_url, app_settings().development_origins);
}

// Asks about a built-in operation, for which the table's grants decide by page and window.
AccessDecision call(std::string_view operation, std::string_view window, const PageOrigin& origin) {
    return decide(table(), CallKind::builtin_operation, operation, window, origin);
}

// Asks about a host command. The table is passed here too, but the answer rests on whether the
// page is local: further down, even an empty table allows a local page.
AccessDecision invoke(std::string_view command, std::string_view window, const PageOrigin& origin) {
    return decide(table(), CallKind::host_command, command, window, origin);
}

constexpr auto kAllowed = AccessDecision::allowed;
constexpr auto kRefused = AccessDecision::refused;

TEST(ProgramAccessTable, GrantsExactlyTheGrantedOperationsWithTheBuildsGrantsEach) {
    ASSERT_TRUE(program_access_table(app_settings()).has_value());
    // The total is the sum of the group counts below: 9+3+4+3+5+22+8+1+12+4+35 = 106. Granting or
    // withdrawing an operation means changing both this number and its group's.
    EXPECT_EQ(table().size(), 106u);
    std::map<OperationGroup, int> granted_per_group;
    std::set<std::string_view> ids;
    for (const auto& operation : builtin_operations()) {
        // insert reports false for an id already present, so a repeated id is caught here instead
        // of being counted twice.
        EXPECT_TRUE(ids.insert(operation.id).second) << "duplicate " << operation.id;
        // The dot is part of the prefix, so an id must carry the whole group name and not merely
        // begin with the same letters.
        EXPECT_TRUE(operation.id.starts_with(std::string(group_name(operation.group)) + "."))
            << operation.id;
        // Ungranted operations must be absent from the table. With unique ids and equal totals,
        // this also rules out table entries that match no operation.
        EXPECT_EQ(table().contains(operation.id), operation.granted) << operation.id;
        if (operation.granted) ++granted_per_group[operation.group];
    }
    using G = OperationGroup;
    // An entry appears in this map when the first granted operation of its group is counted, so a
    // group with none must be left out here rather than listed with 0.
    EXPECT_EQ(granted_per_group, (std::map<OperationGroup, int>{{G::app, 9}, {G::autostart, 3}, {G::event, 4},
                                                                 {G::shortcut, 3}, {G::image, 5}, {G::menu, 22},
                                                                 {G::path, 8}, {G::resources, 1}, {G::tray, 12},
                                                                 {G::webview, 4}, {G::window, 35}}));
    // Grants have a fixed order: local pages, then the two development servers if admitted, then
    // the service. A development build therefore has 1 + 3 = 4 grants for each operation, and
    // another build 1 + 1 = 2.
    std::vector<std::string> remote_patterns;
    if (development_build()) remote_patterns = {"http://127.0.0.1:3000/*", "http://localhost:3000/*"};
    remote_patterns.push_back(dashboard_server() + "/*");
    for (const auto& [id, grants] : table()) {
        // Stops the test on a wrong count, since the indexing below relies on one grant for each
        // pattern after the local one.
        ASSERT_EQ(grants.size(), 1 + remote_patterns.size()) << id;
        EXPECT_TRUE(std::holds_alternative<LocalPages>(grants[0].origin));
        for (std::size_t i = 0; i < remote_patterns.size(); ++i) {
            EXPECT_EQ(to_string(std::get<UrlPattern>(grants[i + 1].origin)), remote_patterns[i]) << id;
        }
        for (const auto& grant : grants) {
            // Vectors compare in order, so the labels must also keep this sequence.
            EXPECT_EQ(grant.windows, (std::vector<std::string>{"panel", "bubble", "hud"}));
        }
    }
    // The grants' windows are the windows the settings record describes.
    std::set<std::string_view> described;
    // Comparing sets ignores order, so the windows may be described in a different sequence from
    // kProgramWindows.
    for (const WindowSettings& window : app_settings().windows) described.insert(window.label);
    EXPECT_EQ(described, (std::set<std::string_view>(kProgramWindows.begin(), kProgramWindows.end())));
}

// Pages name operations by these strings, so renaming one breaks its callers. The second list
// holds operations that must stay known to the program while being granted to no page.
TEST(ProgramAccessTable, KeepsTheIdentifiersThatPagesUse) {
    for (const char* id : {"window.start_dragging", "window.set_size", "event.emit", "event.emit_to",
                           "event.listen", "event.unlisten", "window.show", "window.hide", "app.show_shortcut"}) {
        // A null result ends the test here, before the next line dereferences it.
        ASSERT_NE(find_builtin_operation(id), nullptr) << id;
        EXPECT_TRUE(find_builtin_operation(id)->granted) << id;
    }
    for (const char* id : {"window.minimize", "window.set_always_on_top", "window.create",
                           "shortcut.unregister_all"}) {
        ASSERT_NE(find_builtin_operation(id), nullptr) << id;
        EXPECT_FALSE(find_builtin_operation(id)->granted) << id;
    }
}

TEST(ProgramAccessTable, AdmitsTheServiceOverHttpsOnTheDashboardsHost) {
    struct Case {
        const char* dashboard_url;
        const char* service_pattern;  // nullptr: no table
    };
    // The host is expected in lower case and the default port 443 is dropped, while 8443 stays. A
    // URL with another scheme, or one that is not absolute, gives no grants at all instead of a
    // partial list.
    for (const auto& c : std::vector<Case>{
             {"https://example.test/dashboard", "https://example.test/*"},
             {"https://Example.TEST:443/dashboard", "https://example.test/*"},
             {"https://example.test:8443/dashboard", "https://example.test:8443/*"},
             // An http dashboard (a development build) still admits only https on its host.
             {"http://example.test:8080/dashboard", "https://example.test/*"},
             {"http://127.0.0.1:3000/dashboard", "https://127.0.0.1/*"},
             {"ftp://example.test/dashboard", nullptr},
             {"ixel://localhost/dashboard", nullptr},
             {"not a url", nullptr},
             {"/dashboard", nullptr},
             {"ixel.velmor.com/dashboard", nullptr},
             {"", nullptr},
         }) {
        // Passing false leaves out a request for the development servers, so what is admitted
        // follows from the dashboard URL alone.
        const auto grants = program_grants(c.dashboard_url, false);
        if (!c.service_pattern) {
            EXPECT_FALSE(grants.has_value()) << c.dashboard_url;
            continue;
        }
        ASSERT_TRUE(grants.has_value()) << c.dashboard_url;
        // The service grant is the last in the list, so back() finds it whether or not development
        // grants come before it.
        EXPECT_EQ(to_string(std::get<UrlPattern>(grants->back().origin)), c.service_pattern) << c.dashboard_url;
    }
}

// Any local process can listen on port 3000: only a build whose dashboard is
// on one of the two loopback development origins, or one that asks for them,
// gives their pages anything.
TEST(ProgramAccessTable, AdmitsTheDevelopmentServersOnlyInDevelopmentBuilds) {
    // asked stands for the development_origins setting, and admitted is the expected outcome.
    // Either a dashboard on one of the two origins or the setting is enough.
    struct Case {
        const char* dashboard_url;
        bool asked;
        bool admitted;
    };
    const Case cases[] = {
        {"http://127.0.0.1:3000/dashboard", false, true},  // the test build
        {"http://localhost:3000/", false, true},
        {"http://LocalHost:3000/app?x=1", false, true},
        {"http://127.1:3000/dashboard", false, true},        // the same origin, written otherwise
        {"https://ixel.velmor.com/dashboard", false, false},  // a release build, the package's
        {"https://ixel.velmor.com/dashboard", true, true},    // ... that asks for them
        {"http://127.0.0.1:3001/dashboard", false, false},   // another port
        {"https://127.0.0.1:3000/dashboard", false, false},  // another scheme
        {"http://127.0.0.2:3000/dashboard", false, false},
        {"http://localhost.evil.test:3000/", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dashboard_url) + (c.asked ? " asked" : ""));
        // The predicate is checked first, then its effect on real decisions, so the two cannot
        // drift apart unnoticed.
        EXPECT_EQ(admits_development_origins(c.dashboard_url, c.asked), c.admitted);
        const auto grants = program_grants(c.dashboard_url, c.asked);
        ASSERT_TRUE(grants.has_value());
        // A table with a single operation, built from this case's URL, keeps the result
        // independent of the settings this test was built with.
        const AccessTable built{{"event.emit", *grants}};
        const auto emit = [&](std::string_view url) {
            return decide(built, CallKind::builtin_operation, "event.emit", "panel", page_origin_of(url));
        };
        const auto expected = c.admitted ? kAllowed : kRefused;
        EXPECT_EQ(emit("http://127.0.0.1:3000/dashboard"), expected);
        EXPECT_EQ(emit("http://localhost:3000/"), expected);
        EXPECT_EQ(emit("http://127.0.0.1:3001/"), kRefused);
        EXPECT_EQ(emit("ixel://localhost/bubble.html"), kAllowed);
    }
}

TEST(PageOriginOf, OnlyTheProgramsOwnOriginIsLocal) {
    // The scheme may be in any letter case and the path may be missing, because neither changes
    // the origin.
    for (const char* url : {"ixel://localhost/bubble.html", "ixel://localhost/hud.html?x#y", "IXEL://localhost/",
                            "ixel://localhost"}) {
        EXPECT_EQ(page_origin_of(url), PageOrigin::local()) << url;
        EXPECT_TRUE(is_local_page_url(url)) << url;
    }
    // Each of these differs from the local origin in one respect, such as a port, a user name, a
    // longer host, a single slash, another scheme or a stray tab. A test for a mere prefix would
    // accept some of them.
    for (const char* url : {"ixel://localhost:1/bubble.html", "ixel://user@localhost/", "ixel://evil/",
                            "ixel://localhost.evil/", "ixel:/localhost/bubble.html", "http://localhost/bubble.html",
                            "https://localhost/", "about:blank", "ixel://localhost\t/", ""}) {
        // The remote origin is compared with one made from the unchanged text, so even an empty or
        // unparsable URL has to come back as remote and not as an error.
        EXPECT_EQ(page_origin_of(url), PageOrigin::remote(url)) << url;
        EXPECT_FALSE(is_local_page_url(url)) << url;
    }
}

// Each window's page is loaded from a URL that counts as local exactly when
// the page is one of the program's own.
TEST(PageUrl, EveryWindowsPageIsLocalExactlyWhenItIsTheProgramsOwn) {
    for (const WindowSettings& window : app_settings().windows) {
        const std::string url = page_url(window.page);
        // Comparing two booleans checks both directions: a local page must get a local URL, and a
        // remote page must not.
        EXPECT_EQ(page_origin_of(url).is_local(), window.page.kind == PageSource::Kind::local) << url;
    }
    EXPECT_EQ(page_url({PageSource::Kind::local, "bubble.html"}), "ixel://localhost/bubble.html");
}

// Every row of the effective access table, for each of the three windows,
// with a granted operation, a known ungranted one and an unknown one.
struct Caller {
    const char* description;
    PageOrigin origin;
    // Expected answer for both host commands tried below, the same in each window.
    AccessDecision host_commands;
    // Expected answer for every operation in the table. Ungranted and unknown ones need no field,
    // since they are refused to every caller.
    AccessDecision granted_operations;
};

TEST(Decide, FollowsTheEffectiveAccessTable) {
    // The rows for the loopback servers depend on the build, so their expectation is computed
    // rather than fixed.
    const auto development = development_build() ? kAllowed : kRefused;
    // The dashboard row holds in either kind of build, though by different grants: an http
    // dashboard on a loopback origin is admitted as a development server, an https one through the
    // service grant. The last row shows that text which is no URL matches no grant.
    const std::vector<Caller> callers{
        {"local page", page_origin_of("ixel://localhost/bubble.html"), kAllowed, kAllowed},
        {"loopback dev server", page_origin_of("http://127.0.0.1:3000/"), kRefused, development},
        {"loopback by name", page_origin_of("http://localhost:3000/"), kRefused, development},
        {"dashboard", page_origin_of(std::string(app_settings().dashboard_url)), kRefused, kAllowed},
        {"other page of the service", page_origin_of(dashboard_server() + "/account?tab=1#x"), kRefused, kAllowed},
        {"unmatched remote", page_origin_of("https://evil.test/"), kRefused, kRefused},
        {"remote that failed to parse", PageOrigin::remote("::garbage::"), kRefused, kRefused},
    };
    for (const auto& caller : callers) {
        for (const char* window : {"panel", "bubble", "hud"}) {
            SCOPED_TRACE(std::string(caller.description) + " in " + window);
            EXPECT_EQ(invoke("toggle_panel_cmd", window, caller.origin), caller.host_commands);
            EXPECT_EQ(invoke("open_external", window, caller.origin), caller.host_commands);
            // Walking the table itself means that a newly granted operation is covered without a
            // change here.
            for (const auto& [id, grants] : table()) {
                EXPECT_EQ(call(id, window, caller.origin), caller.granted_operations) << id;
            }
            // Being one of the program's own pages does not help with these: an operation without
            // a grant is refused to local callers as well.
            for (const auto& operation : builtin_operations()) {
                if (!operation.granted) {
                    EXPECT_EQ(call(operation.id, window, caller.origin), kRefused) << operation.id;
                }
            }
            // An id that names no operation, and an empty one, are refused instead of being
            // treated as an error.
            EXPECT_EQ(call("window.no_such_thing", window, caller.origin), kRefused);
            EXPECT_EQ(call("", window, caller.origin), kRefused);
        }
    }
}

// Labels are compared whole and with their letter case, so "Panel" and "panel2" are not "panel". A
// star is special in a grant's pattern but not in the caller's label, hence "*" is refused too.
// Host commands ignore the label and look at the page alone.
TEST(Decide, GrantsBuiltinsOnlyInTheProgramsWindowsButHostCommandsInAny) {
    const auto local = PageOrigin::local();
    const auto dashboard = page_origin_of(std::string(app_settings().dashboard_url));
    for (const char* window : {"other", "", "Panel", "panel2", "*"}) {
        SCOPED_TRACE(window);
        EXPECT_EQ(call("event.listen", window, local), kRefused);
        EXPECT_EQ(call("event.listen", window, dashboard), kRefused);
        EXPECT_EQ(invoke("toggle_panel_cmd", window, local), kAllowed);
        EXPECT_EQ(invoke("toggle_panel_cmd", window, dashboard), kRefused);
    }
}

TEST(Decide, MatchesRemotePagesByExactServer) {
    const std::string host = dashboard_host();
    struct Case {
        std::string url;
        AccessDecision expected;
    };
    const auto development = development_build() ? kAllowed : kRefused;
    const std::vector<Case> cases{
        // Both loopback forms at any path, query and fragment, in a development build.
        {"http://127.0.0.1:3000/some/deep/path.html?q=1#frag", development},
        {"http://localhost:3000/index.html", development},
        {"http://LocalHost:3000/", development},
        {"http://127.0.0.1:3000", development},
        // Same host, other port or scheme.
        {"http://127.0.0.1:3001/", kRefused},
        {"http://localhost:8080/", kRefused},
        {"http://127.0.0.1/", kRefused},
        {"https://127.0.0.1:3000/", kRefused},
        {"https://localhost:3000/", kRefused},
        // The dashboard's host: https only, exactly that host.
        {dashboard_server() + "/dashboard", kAllowed},
        {dashboard_server() + "/", kAllowed},
        {"HTTPS://" + dashboard_server().substr(8) + "/Dashboard", kAllowed},
        {"http://" + host + "/dashboard", kRefused},
        {"https://www." + host + "/", kRefused},
        {"https://sub." + host + "/dashboard", kRefused},
        {"https://" + host + ".evil.test/dashboard", kRefused},
        {"https://" + host + "@evil.test/dashboard", kRefused},
        {"https://" + host + ":443@evil.test/", kRefused},
        {"https://evil.test\\@" + host + "/", kRefused},
        {"https://evil.test/" + host + "/", kRefused},
        {"https://evil" + host + "/", kRefused},
        {"https://" + host + ":8443/", kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(call("event.emit", "panel", page_origin_of(c.url)), c.expected);
        // None of these URLs is local, so the host command is refused even where the operation
        // above is allowed.
        EXPECT_EQ(invoke("open_external", "panel", page_origin_of(c.url)), kRefused);
    }
}

TEST(Decide, UpperCaseHostIsTheSameServer) {
    std::string upper = "https://";
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, and plain char may be signed.
    for (char c : dashboard_host()) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(call("window.hide", "panel", page_origin_of(upper + "/dashboard")), kAllowed);
}

// The cases the program's own parts and the dashboard rely on.
TEST(Decide, TheProgramsOwnUses) {
    // The bubble and hud pages are the program's own and count as local, while the dashboard in
    // the panel is a remote page that works through grants.
    const auto bubble = page_origin_of("ixel://localhost/bubble.html");
    const auto hud = page_origin_of("ixel://localhost/hud.html");
    const auto dashboard = page_origin_of(std::string(app_settings().dashboard_url));
    EXPECT_EQ(invoke("toggle_panel_cmd", "bubble", bubble), kAllowed);
    EXPECT_EQ(call("event.listen", "bubble", bubble), kAllowed);
    EXPECT_EQ(call("window.start_dragging", "bubble", bubble), kAllowed);
    EXPECT_EQ(call("window.set_size", "bubble", bubble), kAllowed);
    EXPECT_EQ(call("event.listen", "hud", hud), kAllowed);
    EXPECT_EQ(call("event.emit", "panel", dashboard), kAllowed);
    EXPECT_EQ(call("event.emit_to", "panel", dashboard), kAllowed);
    EXPECT_EQ(call("event.listen", "panel", dashboard), kAllowed);
    EXPECT_EQ(call("window.hide", "panel", dashboard), kAllowed);
    EXPECT_EQ(call("window.show", "panel", dashboard), kAllowed);
    // The dashboard is refused for two different reasons here: open_external is a host command,
    // closed to remote pages, whereas the three operations after it are known but not granted.
    EXPECT_EQ(invoke("open_external", "panel", dashboard), kRefused);
    EXPECT_EQ(call("window.minimize", "panel", dashboard), kRefused);
    EXPECT_EQ(call("window.set_always_on_top", "panel", dashboard), kRefused);
    EXPECT_EQ(call("window.create", "panel", dashboard), kRefused);
}

TEST(Decide, UsesTheGrantsOfTheGivenTable) {
    AccessTable custom;
    // Origin and window have to match within one grant. A local page in "panel" fails the first on
    // its window, since "bub*" does not cover it, and the second on its origin, so it is refused
    // although "*" would accept the window.
    custom["window.show"] = {{LocalPages{}, {"bub*"}}, {*parse_url_pattern("https://a.test/*"), {"*"}}};
    EXPECT_EQ(decide(custom, CallKind::builtin_operation, "window.show", "bubble", PageOrigin::local()), kAllowed);
    EXPECT_EQ(decide(custom, CallKind::builtin_operation, "window.show", "panel", PageOrigin::local()), kRefused);
    EXPECT_EQ(decide(custom, CallKind::builtin_operation, "window.show", "panel", page_origin_of("https://a.test/x")),
              kAllowed);
    // An operation missing from the table is refused even for a page and window that another entry
    // admits.
    EXPECT_EQ(decide(custom, CallKind::builtin_operation, "window.hide", "bubble", PageOrigin::local()), kRefused);
    EXPECT_EQ(decide(AccessTable{}, CallKind::builtin_operation, "window.show", "bubble", PageOrigin::local()),
              kRefused);
    // With no grants at all, a local page may still call host commands, because they do not go
    // through the table.
    EXPECT_EQ(decide(AccessTable{}, CallKind::host_command, "toggle_panel_cmd", "bubble", PageOrigin::local()),
              kAllowed);
}

// A star stands for any run of characters, including none, and the pattern must cover the whole
// label. So "p*l" accepts "panel" but not "pane", which does not end in l, and an empty pattern
// accepts nothing but an empty label.
TEST(WindowLabelMatches, GlobStar) {
    struct Case {
        const char* pattern;
        const char* label;
        bool matches;
    };
    for (const auto& c : std::vector<Case>{{"panel", "panel", true}, {"panel", "panel2", false},
                                            {"panel", "Panel", false}, {"*", "", true}, {"*", "x", true},
                                            {"p*l", "panel", true}, {"p*l", "pane", false}, {"*a*a*", "banana", true},
                                            {"*a*b", "aaaa", false}, {"", "", true}, {"", "x", false}}) {
        EXPECT_EQ(window_label_matches(c.pattern, c.label), c.matches) << c.pattern << " / " << c.label;
    }
}

// The text is compared in full, so it carries the id and nothing about the window, the page or the
// grant that was lacking.
TEST(RefusalMessage, NamesTheOperation) { EXPECT_EQ(refusal_message("window.minimize"), "not allowed: window.minimize"); }

}  // namespace
}  // namespace ixel
