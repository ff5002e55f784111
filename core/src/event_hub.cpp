// Routing named events to page and host listeners.
#include "ixel/event_hub.hpp"

#include <utility>

namespace ixel {

// Returns nullopt at the page's limit, before an id is taken or a subscriber stored.
std::optional<ListenerId> EventHub::listen(PageId page, std::string event, std::optional<std::string> target) {
    auto& count = page_counts_[page];
    if (count >= kMaxListenersPerPage) return std::nullopt;
    const ListenerId id = next_id_++;
    by_event_[std::move(event)].emplace(id, Subscriber{false, page, std::move(target)});
    ++count;
    return id;
}

bool EventHub::unlisten(PageId page, std::string_view event, ListenerId listener) {
    const auto listeners = by_event_.find(event);
    if (listeners == by_event_.end()) return false;
    const auto it = listeners->second.find(listener);
    // The id alone is not enough: it must be registered under this event, by a page, and by this
    // very page.
    if (it == listeners->second.end() || it->second.host || it->second.page != page) return false;
    listeners->second.erase(it);
    // An event without subscribers is not kept, so by_event_ does not fill up with abandoned
    // names.
    if (listeners->second.empty()) by_event_.erase(listeners);
    if (const auto count = page_counts_.find(page); count != page_counts_.end() && --count->second == 0) {
        page_counts_.erase(count);
    }
    return true;
}

void EventHub::remove_page(PageId page) {
    // Each page listener is counted in listen, so a page without a count has nothing to remove and
    // the scan is skipped.
    if (page_counts_.erase(page) == 0) return;
    for (auto listeners = by_event_.begin(); listeners != by_event_.end();) {
        std::erase_if(listeners->second,
                      [page](const auto& entry) { return !entry.second.host && entry.second.page == page; });
        // erase returns the following iterator, so the loop advances exactly once either way.
        listeners = listeners->second.empty() ? by_event_.erase(listeners) : std::next(listeners);
    }
}

ListenerId EventHub::listen_host(std::string event) {
    const ListenerId id = next_id_++;
    by_event_[std::move(event)].emplace(id, Subscriber{true, 0, std::nullopt});
    return id;
}

bool EventHub::unlisten_host(ListenerId listener) {
    for (auto listeners = by_event_.begin(); listeners != by_event_.end(); ++listeners) {
        const auto it = listeners->second.find(listener);
        if (it == listeners->second.end()) continue;
        // Page and host listeners draw their ids from the same next_id_, so an id found on a
        // page's subscriber cannot also be a host's under another event.
        if (!it->second.host) return false;
        listeners->second.erase(it);
        if (listeners->second.empty()) by_event_.erase(listeners);
        return true;
    }
    return false;
}

std::vector<EventDelivery> EventHub::emit(std::string_view event, const std::optional<std::string>& target) const {
    std::vector<EventDelivery> deliveries;
    const auto listeners = by_event_.find(event);
    if (listeners == by_event_.end()) return deliveries;
    for (const auto& [id, subscriber] : listeners->second) {
        // Host subscribers ignore the target. A page subscriber is passed over only when both
        // sides name a target and they differ: one registered for "a" hears an emit to "a" or one
        // without a target, but not one to "b".
        if (subscriber.host) {
            deliveries.push_back({EventDelivery::To::host, 0, id});
        } else if (!subscriber.target || !target || *subscriber.target == *target) {
            deliveries.push_back({EventDelivery::To::page, subscriber.page, id});
        }
    }
    return deliveries;
}

std::size_t EventHub::listener_count(PageId page) const {
    const auto it = page_counts_.find(page);
    return it == page_counts_.end() ? 0 : it->second;
}

}  // namespace ixel
