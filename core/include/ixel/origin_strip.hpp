#pragma once
// The strip above the panel's page: off the dashboard's origins it shows the
// host of the page committed (ixel/browser_policy.hpp's origin_label) with
// a button that loads the dashboard again, and the panel's title carries
// the host too; on the dashboard it is hidden and the title is the
// panel's own. Each desktop draws it with its own controls.
#include <string>
#include <string_view>

#include "ixel/browser_policy.hpp"

namespace ixel {

struct OriginStrip {
    bool shown = false;
    std::string host;   // empty when hidden
    std::string title;  // the panel window's title
};

// The strip's button: it loads the dashboard again.
std::string back_label(std::string_view product_name);

// The strip for the page the panel committed at `committed_url`, in the
// panel titled `panel_title`.
OriginStrip origin_strip(const BrowserPolicy& policy, std::string_view committed_url, std::string_view panel_title);

}  // namespace ixel
