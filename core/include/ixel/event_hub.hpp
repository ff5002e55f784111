#pragma once
// Who receives a named event: the subscriptions of the pages and of the host.
//
// Delivery rule, for an event sent with an optional target (a window label):
// - a page listener without a target receives every event of its name,
//   whatever target the sender named;
// - a page listener with a target receives the events sent to everyone (no
//   target) and those sent to exactly its target;
// - a host listener receives every event of its name, whatever the target.
// The window a listening page sits in plays no part in the routing.
//
// The hub only computes deliveries; the shell sends them. It is used on the
// UI thread only and holds no lock.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ixel/bridge_ids.hpp"

namespace ixel {

// The most listeners one page may hold at a time.
inline constexpr std::size_t kMaxListenersPerPage = 1024;

struct EventDelivery {
    enum class To { page, host };
    To to;
    PageId page;  // when `to` is page
    ListenerId listener;

    friend bool operator==(const EventDelivery&, const EventDelivery&) = default;
};

class EventHub {
public:
    // Subscribes a page listener. std::nullopt when the page already holds
    // kMaxListenersPerPage listeners.
    std::optional<ListenerId> listen(PageId page, std::string event, std::optional<std::string> target);
    // Removes the page's listener `listener` of `event`; false when the page
    // holds no such listener (other pages' listeners are never touched).
    bool unlisten(PageId page, std::string_view event, ListenerId listener);
    // Drops every subscription of a page that went away (navigation, reload,
    // closed window, crashed web process).
    void remove_page(PageId page);

    ListenerId listen_host(std::string event);
    bool unlisten_host(ListenerId listener);

    // The deliveries of one event, in subscription order.
    std::vector<EventDelivery> emit(std::string_view event, const std::optional<std::string>& target) const;

    std::size_t listener_count(PageId page) const;

private:
    struct Subscriber {
        bool host = false;
        PageId page = 0;
        std::optional<std::string> target;
    };
    // event name -> listener id -> subscriber; ids grow, so maps keep
    // subscription order.
    std::map<std::string, std::map<ListenerId, Subscriber>, std::less<>> by_event_;
    std::map<PageId, std::size_t> page_counts_;
    ListenerId next_id_ = 1;
};

}  // namespace ixel
