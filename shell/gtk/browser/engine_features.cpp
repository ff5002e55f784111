/*
 * Switches named engine features off in one view's settings, by walking the engine's whole feature
 * list and comparing identifiers.
 */
#include "browser/engine_features.hpp"

#include <array>
#include <memory>
#include <string_view>

namespace ixel::gtk {
namespace {

constexpr std::array<std::string_view, 2> kFeaturesOff{"GetUserMediaRequiresFocus", "HiddenPageDOMTimerThrottling"};

struct FeatureListUnref {
    void operator()(WebKitFeatureList* list) const { webkit_feature_list_unref(list); }
};

}  // namespace

void keep_running_when_hidden(WebKitWebView* view) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    const std::unique_ptr<WebKitFeatureList, FeatureListUnref> features(webkit_settings_get_all_features());
    for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
        const char* id = webkit_feature_get_identifier(feature);
        // Each listed name is looked for among what the engine offers; one it does not know
        // matches nothing and is passed over without an error.
        for (const auto wanted : kFeaturesOff) {
            if (id && wanted == id) webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
}

}  // namespace ixel::gtk
