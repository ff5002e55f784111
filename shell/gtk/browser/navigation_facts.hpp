#pragma once
// What the browser role knows of a watched view's navigations, for the rule
// on its top page: the page the view last committed (the view's own URI
// moves to a page still loading), whether the load in flight is the
// program's own, and how recent navigation requests came about (the engine
// tells that only when it asks about a request, not when it tells which
// frame the response is for).
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace ixel::gtk {

// Starts keeping the facts of `view`, once however often it is called;
// before any page loads.
void keep_navigation_facts(WebKitWebView* view);

// The URI of the document the view's top frame last committed, the page it
// shows and whose scripts run; empty before its first commit and for a view
// whose facts are not kept. Valid until the next commit.
std::string_view committed_uri(WebKitWebView* view);

// Loads `uri` as the program's own load, which no page started.
void load_by_program(WebKitWebView* view, const char* uri);

// Marks the next load as the program's own, for loads made by other calls.
void mark_program_load(WebKitWebView* view);

// Whether the load in flight is the program's own.
bool is_program_load(WebKitWebView* view);

struct RequestFacts {
    bool user_gesture = false;
    bool revisit = false;  // a reload or a step through the history
};

// What the engine told of the last navigation request for `uri` (a redirect
// inherits its request's); nothing for a URI never requested.
RequestFacts request_facts(WebKitWebView* view, const char* uri);

}  // namespace ixel::gtk
