/*
 * Remembers the facts of recent navigation requests so that later steps, which know only an
 * address, can ask for them. The newest request stands at the back and lookups run from there, so
 * a repeated address gives its latest facts. The list is bounded, and a forgotten address gets
 * default facts.
 */
#include "ixel/navigation_facts.hpp"

#include <algorithm>
#include <utility>

#include "ixel/url.hpp"

namespace ixel {

void NavigationFacts::requested(std::string uri, RequestFacts facts, bool redirect, std::uint64_t navigation) {
    // Number 0 stands for a request without a known navigation, which is paired with the newest
    // one. With no requests yet, rbegin equals rend and the test below fails.
    const auto original = navigation == 0 ? requests_.rbegin()
                                          : std::find_if(requests_.rbegin(), requests_.rend(),
                                                         [navigation](const Request& request) {
                                                             return request.navigation == navigation;
                                                         });
    if (redirect && original != requests_.rend()) {
        // A redirect keeps the gesture of the request it came from, so a click still counts after
        // several hops; the referrer is taken over only when the new one is empty.
        facts.user_gesture = facts.user_gesture || original->facts.user_gesture;
        if (facts.referrer.empty()) facts.referrer = original->facts.referrer;
    }
    requests_.push_back({std::move(uri), std::move(facts), navigation});
    // Each call adds one request, so dropping one is enough to keep the limit.
    if (requests_.size() > kRememberedRequests) requests_.pop_front();
}

void NavigationFacts::committed(std::string uri) {
    committed_ = std::move(uri);
    // The program's load ends with the commit, so later navigations no longer count as started by
    // it.
    program_load_ = false;
}

RequestFacts NavigationFacts::request_facts(std::string_view uri) const {
    const auto found = std::find_if(requests_.rbegin(), requests_.rend(),
                                    [uri](const Request& request) { return request.uri == uri; });
    return found == requests_.rend() ? RequestFacts{} : found->facts;
}

TopNavigation NavigationFacts::top_navigation(std::string_view uri, std::string_view referrer) const {
    const RequestFacts request = request_facts(uri);
    return TopNavigation{.current_url = committed_,
                         .referrer = referrer,
                         .user_gesture = request.user_gesture,
                         .revisit = request.revisit,
                         .by_program = program_load_};
}

namespace {

std::string origin_text(std::string_view address) {
    const auto url = parse_url(address);
    return url ? origin_of(*url) : "an address without an origin";
}

std::string source_text(std::string_view source) {
    const auto url = parse_url(source);
    return url ? "a frame of " + origin_of(*url) : "a frame that names no origin";
}

}  // namespace

std::string refused_top_navigation_text(std::string_view referrer, std::string_view current,
                                        std::string_view target) {
    return "refused to let " + source_text(referrer) + " take the panel from " + origin_text(current) + " to " +
           origin_text(target) + " without a user gesture";
}

std::string refused_download_text(const DownloadStart& download) {
    return "refused a download started without a user gesture by " + source_text(download_source(download));
}

}  // namespace ixel
