#include "browser/top_navigation.hpp"

#include <string>

#include "browser/navigation_facts.hpp"
#include "ixel/url.hpp"
#include "ixel/warning.hpp"

namespace ixel::gtk {
namespace {

std::string referrer_of(WebKitURIRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
    return referrer ? referrer : "";
}

std::string source_of(const std::string& referrer) {
    const auto url = parse_url(referrer);
    return url ? "a frame of " + origin_of(*url) : "a frame that names no origin";
}

// Addresses are said by their origin alone: a sign-in address can carry a
// token in its path or query, which has no place in a log.
std::string origin_text(const std::string& address) {
    const auto url = parse_url(address);
    return url ? origin_of(*url) : "an address without an origin";
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
    const char* uri = webkit_uri_request_get_uri(request);
    const std::string current(committed_uri(view));
    const std::string referrer = referrer_of(request);
    const RequestFacts facts = request_facts(view, uri);
    const TopNavigation navigation{.current_url = current,
                                   .referrer = referrer,
                                   .user_gesture = facts.user_gesture,
                                   .revisit = facts.revisit,
                                   .by_program = is_program_load(view)};
    if (answer_top_navigation(*static_cast<const BrowserPolicy*>(data), navigation) == BrowserAnswer::grant) {
        return FALSE;
    }
    warn("refused to let " + source_of(referrer) + " take the panel from " + origin_text(current) + " to " +
         origin_text(uri ? uri : "") + " without a user gesture");
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace

void guard_top_navigation(WebKitWebView* view, const BrowserPolicy& policy) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), const_cast<BrowserPolicy*>(&policy));
}

}  // namespace ixel::gtk
