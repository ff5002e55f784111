// Which listeners receive a named event.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ixel/event_hub.hpp"

namespace ixel {
namespace {

using To = EventDelivery::To;

EventDelivery to_page(PageId page, ListenerId listener) { return {To::page, page, listener}; }
// A host listener belongs to no page, so its expected delivery carries page 0, an id that none of
// the pages here use.
EventDelivery to_host(ListenerId listener) { return {To::host, 0, listener}; }

// The program's pages: the dashboard in the panel, the bubble and the HUD.
constexpr PageId kDashboard = 1;
constexpr PageId kBubble = 2;
constexpr PageId kHud = 3;

// An event without a target reaches all listeners of that name. With a target, it reaches those
// that named the same target, those that named none, and the host. An event for "bubble" thus
// reaches hud_any, bubble_own and the host, but not panel_own. Even a target that no window has
// still reaches hud_any and the host.
TEST(EventHub, RoutesByTheListenersTarget) {
    EventHub hub;
    // listen gives an optional, empty when the page may not have another listener, hence the
    // dereference. listen_host gives the id directly.
    const auto hud_any = *hub.listen(kHud, "ixel-hud", std::nullopt);
    const auto panel_own = *hub.listen(kDashboard, "ixel-hud", "panel");
    const auto bubble_own = *hub.listen(kBubble, "ixel-hud", "bubble");
    const auto host = hub.listen_host("ixel-hud");

    struct Case {
        const char* description;
        std::optional<std::string> target;
        std::vector<EventDelivery> expected;
    };
    const std::vector<Case> cases{
        {"to everyone", std::nullopt,
         {to_page(kHud, hud_any), to_page(kDashboard, panel_own), to_page(kBubble, bubble_own), to_host(host)}},
        {"to the hud", "hud", {to_page(kHud, hud_any), to_host(host)}},
        {"to the bubble", "bubble", {to_page(kHud, hud_any), to_page(kBubble, bubble_own), to_host(host)}},
        {"to the panel", "panel", {to_page(kHud, hud_any), to_page(kDashboard, panel_own), to_host(host)}},
        {"to a window that does not exist", "nowhere", {to_page(kHud, hud_any), to_host(host)}},
    };
    for (const auto& c : cases) {
        // The cases share one hub, since emitting only works out the deliveries and leaves the
        // subscriptions as they were. The expected lists follow the order of the listen calls
        // above.
        EXPECT_EQ(hub.emit("ixel-hud", c.target), c.expected) << c.description;
    }
}

// Covers a change of case, a mere prefix and a name nobody listens to. The host listener on
// another event must not show up in the first result.
TEST(EventHub, MatchesEventNamesExactly) {
    EventHub hub;
    const auto state = *hub.listen(kBubble, "ixel-state", std::nullopt);
    hub.listen_host("ixel-cmd-set-state");
    EXPECT_EQ(hub.emit("ixel-state", std::nullopt), std::vector{to_page(kBubble, state)});
    EXPECT_TRUE(hub.emit("ixel-State", std::nullopt).empty());
    EXPECT_TRUE(hub.emit("ixel-stat", std::nullopt).empty());
    EXPECT_TRUE(hub.emit("ixel-listen", std::nullopt).empty());
}

// The host subscribes between two listeners of the same page, so the expected order fails if
// deliveries are grouped by page or by kind.
TEST(EventHub, DeliversToEachListenerOfAPageOnceAndInSubscriptionOrder) {
    EventHub hub;
    const auto first = *hub.listen(kDashboard, "ixel-listen", std::nullopt);
    const auto host = hub.listen_host("ixel-listen");
    const auto second = *hub.listen(kDashboard, "ixel-listen", "panel");
    EXPECT_EQ(hub.emit("ixel-listen", std::nullopt),
              (std::vector{to_page(kDashboard, first), to_host(host), to_page(kDashboard, second)}));
    EXPECT_NE(first, second);
    // Page and host listeners must not share an id, or removing by id could not tell them apart.
    EXPECT_NE(first, host);
}

// Removal needs the page, the event name and the id to match together. Each refused attempt gets
// one of these wrong, and the count of three afterwards shows that none of them removed anything.
TEST(EventHub, UnlistenRemovesOnlyTheCallersOwnListener) {
    EventHub hub;
    const auto bubble = *hub.listen(kBubble, "ixel-state", std::nullopt);
    const auto hud = *hub.listen(kHud, "ixel-state", std::nullopt);
    const auto host = hub.listen_host("ixel-state");

    EXPECT_FALSE(hub.unlisten(kHud, "ixel-state", bubble));     // another page's listener
    EXPECT_FALSE(hub.unlisten(kBubble, "ixel-listen", bubble)); // wrong event name
    EXPECT_FALSE(hub.unlisten(kBubble, "ixel-state", host));    // a host listener
    EXPECT_FALSE(hub.unlisten(kBubble, "ixel-state", 999));
    EXPECT_EQ(hub.emit("ixel-state", std::nullopt).size(), 3u);

    EXPECT_TRUE(hub.unlisten(kBubble, "ixel-state", bubble));
    EXPECT_FALSE(hub.unlisten(kBubble, "ixel-state", bubble));  // only once
    EXPECT_EQ(hub.emit("ixel-state", std::nullopt), (std::vector{to_page(kHud, hud), to_host(host)}));
    EXPECT_EQ(hub.listener_count(kBubble), 0u);

    // The mirror of the host case above: a page's listener cannot be removed through the host's
    // call.
    EXPECT_FALSE(hub.unlisten_host(hud));
    EXPECT_TRUE(hub.unlisten_host(host));
    EXPECT_FALSE(hub.unlisten_host(host));
    EXPECT_EQ(hub.emit("ixel-state", std::nullopt), std::vector{to_page(kHud, hud)});
}

// The page holds three subscriptions under different names, with and without a target, and all
// must go at once. The bubble and the host listen to two of the same events and must keep
// receiving them.
TEST(EventHub, RemovePageDropsAllItsSubscriptions) {
    EventHub hub;
    hub.listen(kDashboard, "ixel-listen", std::nullopt);
    hub.listen(kDashboard, "ixel-mic", "panel");
    hub.listen(kDashboard, "ixel-state", std::nullopt);
    const auto bubble = *hub.listen(kBubble, "ixel-state", std::nullopt);
    const auto host = hub.listen_host("ixel-mic");
    EXPECT_EQ(hub.listener_count(kDashboard), 3u);

    hub.remove_page(kDashboard);
    EXPECT_EQ(hub.listener_count(kDashboard), 0u);
    EXPECT_TRUE(hub.emit("ixel-listen", std::nullopt).empty());
    EXPECT_EQ(hub.emit("ixel-mic", std::nullopt), std::vector{to_host(host)});
    EXPECT_EQ(hub.emit("ixel-state", std::nullopt), std::vector{to_page(kBubble, bubble)});
    hub.remove_page(kDashboard);  // a page may go away twice (crash, then close)
    // An id that never subscribed is accepted and changes nothing.
    hub.remove_page(42);

    // A reloaded page subscribes afresh under a new page id.
    const auto again = *hub.listen(4, "ixel-listen", std::nullopt);
    EXPECT_EQ(hub.emit("ixel-listen", std::nullopt), std::vector{to_page(4, again)});
}

TEST(EventHub, CapsListenersPerPage) {
    EventHub hub;
    for (std::size_t i = 0; i < kMaxListenersPerPage; ++i) {
        // The remainder spreads the listeners over the names e0 to e6, so the limit is shown to
        // count all of a page's listeners together, not those of each event.
        ASSERT_TRUE(hub.listen(kDashboard, "e" + std::to_string(i % 7), std::nullopt).has_value());
    }
    // Over the limit, listen returns an empty optional instead of an id.
    EXPECT_FALSE(hub.listen(kDashboard, "e0", std::nullopt).has_value());
    EXPECT_TRUE(hub.listen(kBubble, "e0", std::nullopt).has_value());  // other pages are unaffected

    // front() needs a listener on e3, which the loop adds on its fourth pass. Removing it must
    // free a place that a different event, e0, can take.
    const auto some = hub.emit("e3", std::nullopt).front();
    EXPECT_TRUE(hub.unlisten(kDashboard, "e3", some.listener));
    EXPECT_TRUE(hub.listen(kDashboard, "e0", std::nullopt).has_value());

    // The page is full again here, so the next subscription succeeds only if removing the page
    // also resets its count.
    hub.remove_page(kDashboard);
    EXPECT_TRUE(hub.listen(kDashboard, "e0", std::nullopt).has_value());
}

}  // namespace
}  // namespace ixel
