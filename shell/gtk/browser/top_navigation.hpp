#pragma once
// The panel's top page is moved only as the browser rule allows
// (answer_top_navigation): a framed page of another origin cannot take the
// panel over without a user gesture. The engine asks which frame a response
// is for only after the request went out, so the refusal comes there: the
// response is dropped, the page shown stays, and one warning line says so.
#include <webkit2/webkit2.h>

#include "ixel/browser_policy.hpp"

namespace ixel::gtk {

// `policy` must outlive the view; the view keeps its navigation facts.
void guard_top_navigation(WebKitWebView* view, const BrowserPolicy& policy);

}  // namespace ixel::gtk
