#include "browser/navigation_facts.hpp"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

namespace ixel::gtk {
namespace {

constexpr char kFactsKey[] = "ixel-navigation-facts";
// Requests are looked up shortly after they were made: a few suffice.
constexpr std::size_t kRememberedRequests = 16;

struct Request {
    std::string uri;
    RequestFacts facts;
};

struct Facts {
    std::string committed;
    bool program_load = false;
    std::deque<Request> requests;
};

Facts* facts_of(WebKitWebView* view) { return static_cast<Facts*>(g_object_get_data(G_OBJECT(view), kFactsKey)); }

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    Facts& facts = *facts_of(view);
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
    const bool revisit = kind == WEBKIT_NAVIGATION_TYPE_RELOAD || kind == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD;
    RequestFacts request{.user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
                         .revisit = revisit};
    if (webkit_navigation_action_is_redirect(action) && !facts.requests.empty()) {
        request.user_gesture = request.user_gesture || facts.requests.back().facts.user_gesture;
    }
    facts.requests.push_back({uri ? uri : "", request});
    if (facts.requests.size() > kRememberedRequests) facts.requests.pop_front();
    return FALSE;  // only watched here; decided elsewhere
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    Facts& facts = *facts_of(view);
    const char* uri = webkit_web_view_get_uri(view);
    facts.committed = uri ? uri : "";
    facts.program_load = false;
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, const char*, GError*, gpointer) {
    facts_of(view)->program_load = false;
    return FALSE;
}

}  // namespace

void keep_navigation_facts(WebKitWebView* view) {
    if (facts_of(view)) return;
    g_object_set_data_full(G_OBJECT(view), kFactsKey, std::make_unique<Facts>().release(),
                           [](gpointer data) { delete static_cast<Facts*>(data); });
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
}

std::string_view committed_uri(WebKitWebView* view) {
    const Facts* facts = facts_of(view);
    return facts ? std::string_view(facts->committed) : std::string_view();
}

void mark_program_load(WebKitWebView* view) {
    if (Facts* facts = facts_of(view)) facts->program_load = true;
}

void load_by_program(WebKitWebView* view, const char* uri) {
    mark_program_load(view);
    webkit_web_view_load_uri(view, uri);
}

bool is_program_load(WebKitWebView* view) {
    const Facts* facts = facts_of(view);
    return facts && facts->program_load;
}

RequestFacts request_facts(WebKitWebView* view, const char* uri) {
    const Facts* facts = facts_of(view);
    if (!facts || !uri) return {};
    const auto it = std::find_if(facts->requests.rbegin(), facts->requests.rend(),
                                 [uri](const Request& request) { return request.uri == uri; });
    return it == facts->requests.rend() ? RequestFacts{} : it->facts;
}

}  // namespace ixel::gtk
