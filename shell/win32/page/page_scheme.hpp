#pragma once
// The program's own page origin (kLocalOrigin) on a web view: every request
// to it is caught by a resource filter and answered from the embedded asset
// table by the core's rule (find_served_asset): the file's bytes with its
// content type and the cross-origin read permission for the window's page
// origin, no content-security policy; anything not served is a 404 with no
// body. No request reaches the network.
#include <optional>
#include <string>

#include "ixel/assets.hpp"
#include "page/asset_stream.hpp"
#include "page/page_view.hpp"

namespace ixel::win32 {

struct PageScheme {
    AssetTable table;
    // The origin of the window's page ("ixel://localhost" for the program's
    // own pages, the dashboard's for the panel): the one origin allowed to
    // read the files from another origin. Nothing when unknown.
    std::optional<std::string> page_origin;
};

// The wiring that serves `scheme` on a page view made in `environment`
// (which makes the responses); the table must outlive the view.
PageWiring serve_page_scheme(webview2::ICoreWebView2Environment& environment, PageScheme scheme);

// The origin of a window's page URL, for PageScheme::page_origin.
std::optional<std::string> origin_of_page(std::string_view page_url);

}  // namespace ixel::win32
