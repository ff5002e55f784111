/*
 * Checks each main-frame response against the browser rule before the view takes it. The handler
 * joins the request's address and Referer header with the view's navigation facts, asks the rule,
 * and on a refusal logs a warning and ignores the response. In the other cases it returns FALSE,
 * which leaves the decision to other handlers or the engine's default.
 */
#include "browser/top_navigation.hpp"

#include <string>

#include "browser/navigation_facts.hpp"
#include "ixel/warning.hpp"

namespace ixel::gtk {
namespace {

std::string referrer_of(WebKitURIRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    // The headers are null for a request that is not HTTP; that and a missing header both give an
    // empty referrer.
    const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
    return referrer ? referrer : "";
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
    const char* uri = webkit_uri_request_get_uri(request);
    const NavigationFacts* facts = navigation_facts(view);
    if (!facts) return FALSE;
    const std::string current = facts->committed_uri();
    const std::string referrer = referrer_of(request);
    const TopNavigation navigation = facts->top_navigation(uri ? uri : "", referrer);
    if (answer_top_navigation(*static_cast<const BrowserPolicy*>(data), navigation) == BrowserAnswer::grant) {
        return FALSE;
    }
    warn(refused_top_navigation_text(referrer, current, uri ? uri : ""));
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace

void guard_top_navigation(WebKitWebView* view, const BrowserPolicy& policy) {
    // The cast only fits the policy into a gpointer; the handler reads it as const again.
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), const_cast<BrowserPolicy*>(&policy));
}

}  // namespace ixel::gtk
