/*
 * Names the asker by a label stored on the view and its committed address.
 */
#include "browser/page_asker.hpp"

#include "browser/navigation_facts.hpp"

namespace ixel::gtk {
namespace {
constexpr char kLabelKey[] = "ixel-window-label";
}

void set_window_label(WebKitWebView* view, std::string_view label) {
    // Copied because the label need not be null-terminated; setting it again frees the old copy.
    g_object_set_data_full(G_OBJECT(view), kLabelKey, g_strndup(label.data(), label.size()), g_free);
}

Asker asker_of(WebKitWebView* view) {
    const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kLabelKey));
    return Asker{label ? label : "", committed_uri(view)};
}

}  // namespace ixel::gtk
