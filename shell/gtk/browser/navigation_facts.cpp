/*
 * Feeds a facts object, stored on the web view itself, from the view's signals, and lets the other
 * browser code read it back. Navigation requests, commits and failed loads are passed on as they
 * happen; the readers find the object by its key and cope with a view that has none. The signal
 * handlers do not, so the object has to be attached before they are connected.
 */
#include "browser/navigation_facts.hpp"

#include <memory>

namespace ixel::gtk {
namespace {

constexpr char kFactsKey[] = "ixel-navigation-facts";

NavigationFacts* facts_of(WebKitWebView* view) {
    return static_cast<NavigationFacts*>(g_object_get_data(G_OBJECT(view), kFactsKey));
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
    const bool revisit = kind == WEBKIT_NAVIGATION_TYPE_RELOAD || kind == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD;
    facts_of(view)->requested(uri ? uri : "",
                              RequestFacts{.user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
                                           .revisit = revisit},
                              webkit_navigation_action_is_redirect(action) != FALSE);
    return FALSE;  // only watched here; decided elsewhere
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // Only a commit changes the page shown; at earlier stages the view's address may be that of a
    // load still pending.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const char* uri = webkit_web_view_get_uri(view);
    facts_of(view)->committed(uri ? uri : "");
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, const char*, GError*, gpointer) {
    facts_of(view)->load_ended();
    // FALSE leaves the error to other handlers and the engine's own error page.
    return FALSE;
}

}  // namespace

void keep_navigation_facts(WebKitWebView* view) {
    // A second set of handlers would record every event twice, and new data under the key would
    // delete the facts gathered so far.
    if (facts_of(view)) return;
    g_object_set_data_full(G_OBJECT(view), kFactsKey, std::make_unique<NavigationFacts>().release(),
                           [](gpointer data) { delete static_cast<NavigationFacts*>(data); });
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
}

const NavigationFacts* navigation_facts(WebKitWebView* view) { return facts_of(view); }

std::string_view committed_uri(WebKitWebView* view) {
    const NavigationFacts* facts = facts_of(view);
    return facts ? std::string_view(facts->committed_uri()) : std::string_view();
}

void mark_program_load(WebKitWebView* view) {
    if (NavigationFacts* facts = facts_of(view)) facts->mark_program_load();
}

void load_by_program(WebKitWebView* view, const char* uri) {
    // The mark has to be in place before the engine asks about the load that the next call starts.
    mark_program_load(view);
    webkit_web_view_load_uri(view, uri);
}

RequestFacts request_facts(WebKitWebView* view, const char* uri) {
    const NavigationFacts* facts = facts_of(view);
    return facts && uri ? facts->request_facts(uri) : RequestFacts{};
}

}  // namespace ixel::gtk
