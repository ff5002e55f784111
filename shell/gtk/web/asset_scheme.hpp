#pragma once
// The program's own page origin (kLocalOrigin): every request to it is
// answered from the embedded asset table, without any network traffic.
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ixel/assets.hpp"

namespace ixel::gtk {

// The origin of the page that a web view's window was created with (the
// program's own origin for local pages, the dashboard URL's origin for the
// panel), or nullopt for a view the program does not know.
using CreationOrigin = std::function<std::optional<std::string>(WebKitWebView*)>;

// Registers the local origin's scheme on `context` (secure and CORS-enabled) and
// serves `table` there: GET and HEAD only; the lookup of find_asset; the
// file's bytes with its content type (also in the header map, where page
// scripts can read it) and Access-Control-Allow-Origin set to the creation
// origin of the requesting view; no content-security policy. Anything not
// found finishes with an error and no body. A found file is answered at once
// with its length and a stream that expands it as the engine reads it, so
// the 41 MB model archive neither stalls the main loop nor sits in memory
// whole; a stored stream that fails part-way ends the body with an error.
// `table` must outlive `context`. Call on the main thread before
// any view of the context loads a page.
void register_asset_scheme(WebKitWebContext* context, AssetTable table, CreationOrigin creation_origin);

}  // namespace ixel::gtk
