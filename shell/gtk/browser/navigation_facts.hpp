#pragma once
// The core's navigation facts (ixel/navigation_facts.hpp) of a watched view,
// kept from the engine's signals: its navigation requests as the engine asks
// about them, its commits and failed loads.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "ixel/navigation_facts.hpp"

namespace ixel::gtk {

// Starts keeping the facts of `view`, once however often it is called;
// before any page loads.
void keep_navigation_facts(WebKitWebView* view);

// The facts kept of `view`; null for a view not watched.
const NavigationFacts* navigation_facts(WebKitWebView* view);

// The URI of the document the view's top frame last committed, the page it
// shows and whose scripts run; empty before its first commit and for a view
// whose facts are not kept. Valid until the next commit.
std::string_view committed_uri(WebKitWebView* view);

// Loads `uri` as the program's own load, which no page started.
void load_by_program(WebKitWebView* view, const char* uri);

// Marks the next load as the program's own, for loads made by other calls.
void mark_program_load(WebKitWebView* view);

// What the engine told of the last navigation request for `uri` (a redirect
// inherits its request's); nothing for a URI never requested.
RequestFacts request_facts(WebKitWebView* view, const char* uri);

}  // namespace ixel::gtk
