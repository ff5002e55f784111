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
// found or failing to expand finishes with an error and no body. Entries are
// expanded on a worker thread, so the 41 MB model archive does not stall the
// main loop. `table` must outlive `context`. Call on the main thread before
// any view of the context loads a page.
void register_asset_scheme(WebKitWebContext* context, AssetTable table, CreationOrigin creation_origin);

}  // namespace ixel::gtk
